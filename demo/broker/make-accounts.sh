#!/usr/bin/env bash
# Makes the broker's accounts of a shared orvo facility in FOLDER: the password file passwd
# (mosquitto_passwd), and for each account a credentials file readable by its owner only, the
# user on its first line and the password on its second, for --broker-credentials:
#   facility.credentials       the owner (orvo-facility)
#   ws1.credentials ... wsN    the hosts of workstations 1 to HOSTS
#
#   make-accounts.sh FOLDER HOSTS
#
# Passwords are random. An account whose credentials file is there keeps its password, so the
# script can run again to add hosts.
set -euo pipefail
if [ $# -ne 2 ] || [[ ! "$2" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: make-accounts.sh FOLDER HOSTS" >&2
    exit 2
fi
folder=$1
hosts=$2
umask 077
mkdir -p "$folder"
accounts=(facility)
for ((n = 1; n <= hosts; n++)); do accounts+=("ws$n"); done
: > "$folder/passwd.new"
for account in "${accounts[@]}"; do
    credentials="$folder/$account.credentials"
    if [ ! -s "$credentials" ]; then
        password=$(od -An -N18 -tx1 /dev/urandom | tr -d ' \n')
        printf '%s\n%s\n' "$account" "$password" > "$credentials.new"
        mv "$credentials.new" "$credentials"
    fi
    password=$(sed -n 2p "$credentials")
    mosquitto_passwd -b "$folder/passwd.new" "$account" "$password"
done
mv "$folder/passwd.new" "$folder/passwd"
