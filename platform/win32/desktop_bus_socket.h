// desktop_bus_socket.h: the socket work the desktop bus server and its members share: the
// owner-only folder the socket lives in, peers of our own user only, whole writes, and sockets
// passed beside the bytes (SCM_RIGHTS).
#pragma once

#include <sys/types.h>

#include <deque>
#include <string>
#include <string_view>

#include "platform/win32/result.h"

// Succeeds when folder is a directory owned by us that no one else may enter or change. With
// create, a missing folder is made with mode 0700 first. The error says what is wrong otherwise.
result<void> checkPrivateFolder(const std::string& folder, bool create);

// The folder part of a socket path ("." for a bare name).
std::string socketFolder(const std::string& socketPath);

// True when the process at the other end of a connected AF_UNIX socket runs as our user.
bool isPeerOurUser(int socket);

// Connects to the bus socket at path after checking its folder and, once connected, that the
// server runs as our user: the connected socket, which the caller closes, or why it cannot.
result<int> connectBusSocket(const std::string& path);

// Writes every byte (retrying short writes); false when the peer has gone. Never raises SIGPIPE.
bool writeAll(int socket, std::string_view bytes);

// Writes what the socket takes now without waiting, with passed (a socket of ours, or -1)
// beside the first byte: the bytes written, 0 when it takes none now, -1 when the peer has gone.
// Never raises SIGPIPE.
ssize_t sendSome(int socket, std::string_view bytes, int passed);

// One read of up to size bytes; sockets passed beside them are appended to passed (close-on-exec).
// Returns what read returns: 0 at the end, -1 on error (EINTR is retried).
ssize_t readWithSockets(int socket, char* buffer, std::size_t size, std::deque<int>& passed);
