#!/usr/bin/env python3
"""Writes the device files of the demo facility: every dev_NNN.ini and the name databases of the
routers and the packager, into demo/config/demo/config/system. The output is committed; run this
again after changing it (python3 demo/make_names.py) and commit what it writes.

Port layout, databases and device numbers are described in demo/README.md.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
SYSTEM = os.path.join(HERE, "config", "demo", "config", "system")


def write(name, text):
    with open(os.path.join(SYSTEM, name), "w", newline="\n") as out:
        out.write(text)


def write_device(device, databases):
    """databases: {number: (size, {index: text})}; an empty map gives a device without them."""
    ini = ["[Database]"]
    for number, (size, _) in sorted(databases.items()):
        ini.append("DatabaseSize_%d=%d" % (number, size))
    write("dev_%03d.ini" % device, "\n".join(ini) + "\n")
    for number, (_, entries) in sorted(databases.items()):
        lines = ["[Database_%d]" % number]
        lines += ["%04d=%s" % (index, entries[index]) for index in sorted(entries)]
        write("dev_%03d.db%04d" % (device, number), "\n".join(lines) + "\n")


class ports:
    """Ports numbered from 1 in blocks; each port carries one text per database."""

    def __init__(self, size, unused):
        self.size = size
        self.unused = unused  # the name of an unused port, from its index
        self.entries = {}  # database -> {index: text}
        self.next = 1

    def add(self, count, **texts):
        """Adds count ports; each keyword db<N> is a function of the port's number in the block
        (from 1) giving the text of database N."""
        for n in range(1, count + 1):
            assert self.next <= self.size
            for key, text in texts.items():
                self.entries.setdefault(int(key[2:]), {})[self.next] = text(n)
            self.next += 1

    def at(self, index, **texts):
        for key, text in texts.items():
            self.entries.setdefault(int(key[2:]), {})[index] = text

    def databases(self, names_db, sized):
        """The names database gets an unused name for every port without one."""
        names = self.entries.setdefault(names_db, {})
        for index in range(1, self.size + 1):
            names.setdefault(index, self.unused(index))
        return {db: (self.size, self.entries.get(db, {})) for db in sized}


def block(prefix, width=2, start=1):
    return lambda n: "%s%0*d" % (prefix, width, n + start - 1)


def main_router():
    """rtr_main, device 12: 4096 sources and 4096 destinations."""
    sources = ports(4096, lambda i: "N_U_IN_%04d" % i)
    for studio in range(1, 7):
        sources.add(16, db0=block("ST%d CAM " % studio),
                    db2=lambda n, s=studio: "Studio %d Camera %d" % (s, n),
                    db6=lambda n, s=studio: "studio%d_cameras" % s)
    for server in range(1, 17):
        sources.add(4, db0=lambda n, s=server: "EVS%02d OUT %s" % (s, "ABCD"[n - 1]),
                    db2=lambda n, s=server: "EVS server %d output %s" % (s, "ABCD"[n - 1]))
    for gfx in range(1, 33):
        sources.add(2, db0=lambda n, g=gfx: "GFX%02d %s" % (g, ("FILL", "KEY")[n - 1]),
                    db2=lambda n, g=gfx: "Graphics %d %s" % (g, ("fill", "key")[n - 1]))
    sources.add(128, db0=block("LINE IN ", 3), db2=lambda n: "Incoming line %d" % n)
    sources.add(64, db0=block("SAT RX ", 2), db2=lambda n: "Satellite receiver %d" % n)
    sources.add(128, db0=block("FIBRE IN ", 3), db2=lambda n: "Fibre circuit %d in" % n)
    for channel in range(1, 33):
        sources.add(2, db0=lambda n, c=channel: "PLAYOUT%02d %s" % (c, ("PGM", "PVW")[n - 1]),
                    db2=lambda n, c=channel: "Playout %d %s" % (c, ("program", "preview")[n - 1]))
    sources.add(64, db0=lambda n: "MV%02d OUT" % n, db2=lambda n: "Multiviewer %d" % n)
    tests = ["BARS", "BLACK", "TONE CARD", "CLOCK 1", "CLOCK 2", "SLATE", "TEST PAT 1", "TEST PAT 2"]
    sources.add(8, db0=lambda n: tests[n - 1], db2=lambda n: "Test signal: " + tests[n - 1].lower())
    # Fed by the small router's destinations of the same names.
    sources.add(8, db0=block("TIE SML "), db2=lambda n: "Tie from the small router %d" % n)
    sources.add(64, db0=lambda n: "EDIT%02d OUT" % n, db2=lambda n: "Edit suite %d" % n)
    sources.add(256, db0=block("DEC ", 3), db2=lambda n: "Decoder %d" % n)
    sources.add(512, db0=block("IPGW IN ", 3), db2=lambda n: "IP gateway %d in" % n)
    for index in list(sources.entries[0]):
        sources.at(index, db4="IN-%04d" % index)

    dests = ports(4096, lambda i: "N_U_OUT_%04d" % i)
    for viewer in range(1, 17):
        dests.add(16, db1=block("MV%02d IN " % viewer),
                  db3=lambda n, v=viewer: "Multiviewer %d input %d" % (v, n),
                  db7=lambda n, v=viewer: "multiviewer_%d" % v)
    for studio in range(1, 7):
        dests.add(16, db1=block("ST%d MON " % studio),
                  db3=lambda n, s=studio: "Studio %d monitor %d" % (s, n))
    for server in range(1, 17):
        dests.add(4, db1=lambda n, s=server: "EVS%02d IN %s" % (s, "ABCD"[n - 1]),
                  db3=lambda n, s=server: "EVS server %d input %s" % (s, "ABCD"[n - 1]))
    dests.add(128, db1=block("LINE OUT ", 3), db3=lambda n: "Outgoing line %d" % n)
    dests.add(64, db1=block("SAT TX ", 2), db3=lambda n: "Satellite uplink %d" % n)
    dests.add(128, db1=block("FIBRE OUT ", 3), db3=lambda n: "Fibre circuit %d out" % n)
    dests.add(64, db1=lambda n: "PLAYOUT%02d IN" % n, db3=lambda n: "Playout %d input" % n)
    dests.add(64, db1=block("ENC ", 3), db3=lambda n: "Encoder %d" % n)
    # They feed the small router's sources of the same names.
    dests.add(8, db1=block("TIE MAIN "), db3=lambda n: "Tie to the small router %d" % n)
    dests.add(16, db1=block("MCR MON "), db3=lambda n: "Master control monitor %d" % n)
    for suite in range(1, 65):
        dests.add(2, db1=lambda n, s=suite: "EDIT%02d IN %s" % (s, "AB"[n - 1]),
                  db3=lambda n, s=suite: "Edit suite %d input %s" % (s, "AB"[n - 1]))
    dests.add(512, db1=block("IPGW OUT ", 3), db3=lambda n: "IP gateway %d out" % n)
    for index in list(dests.entries[1]):
        dests.at(index, db5="OUT-%04d" % index)

    # Mapping pages: sixteen pages of sixteen sources, the cameras of a studio first.
    pages = {page: ",".join(str((page - 1) * 16 + n) for n in range(1, 17)) for page in range(1, 17)}
    databases = sources.databases(0, [0, 2, 4, 6])
    databases.update(dests.databases(1, [1, 3, 5, 7]))
    databases[8] = (16, pages)
    write_device(12, databases)
    return sources, dests


def small_router():
    """rtr_small, device 13: 32 sources and 32 destinations, some unused."""
    sources = ports(32, lambda i: "N_U_IN_%04d" % i)
    sources.add(6, db0=block("SML CAM ", 1), db2=lambda n: "Small studio camera %d" % n)
    sources.add(4, db0=block("SML VT ", 1), db2=lambda n: "Small studio VT %d" % n)
    sources.add(2, db0=block("SML GFX ", 1), db2=lambda n: "Small studio graphics %d" % n)
    sources.add(8, db0=block("TIE MAIN "), db2=lambda n: "Tie from the main router %d" % n)
    sources.add(4, db0=block("SML LINE ", 1), db2=lambda n: "Small studio line %d" % n)
    dests = ports(32, lambda i: "N_U_OUT_%04d" % i)
    dests.add(8, db1=block("TIE SML "), db3=lambda n: "Tie to the main router %d" % n)
    dests.add(8, db1=block("SML MON ", 1), db3=lambda n: "Small studio monitor %d" % n)
    dests.add(4, db1=block("SML REC ", 1), db3=lambda n: "Small studio recorder %d" % n)
    dests.add(4, db1=block("SML OUT ", 1), db3=lambda n: "Small studio line out %d" % n)
    for index in list(sources.entries[0]):
        sources.at(index, db4="SIN-%02d" % index)
    for index in list(dests.entries[1]):
        dests.at(index, db5="SOUT-%02d" % index)
    databases = sources.databases(0, [0, 2, 4])
    databases.update(dests.databases(1, [1, 3, 5]))
    write_device(13, databases)


def audio_router():
    """rtr_lattice_shared, device 20: 4096 sources (silence at 4096) and 256 destinations, with
    mono ports, stereo pairs (left at n, right at n + 1) and 5.1 groups of six."""
    legs = {"M": ["M"], "stereo": ["L", "R"], "surround": ["1", "2", "3", "4", "5", "6"]}
    surround_names = ["L", "R", "C", "LFE", "LS", "RS"]

    def add_group(table, names_db, kind, name, area, area_db, leg_db, tally_db=None):
        codes = legs[kind]
        for n, code in enumerate(codes):
            suffix = {"M": "", "stereo": " " + code, "surround": " " + surround_names[n]}[kind]
            texts = {"db%d" % names_db: lambda _, t=name + suffix: t,
                     "db%d" % area_db: lambda _, a=area: a,
                     "db%d" % leg_db: lambda _, c=code: c}
            if tally_db is not None:
                texts["db%d" % tally_db] = lambda _, t=name: t
            table.add(1, **texts)

    sources = ports(4096, lambda i: "N_U_IN_%04d" % i)
    for mic in range(1, 49):
        add_group(sources, 0, "M", "MIC %02d" % mic, "STUDIO %d" % ((mic - 1) // 16 + 1), 4, 6, 2)
    for kind, prefix, count, area in [("stereo", "CD ", 8, "AUDIO SUITE"),
                                      ("stereo", "VT ", 16, "MCR"),
                                      ("stereo", "SERVER ", 16, "MCR"),
                                      ("stereo", "LINE ", 16, "LINES"),
                                      ("stereo", "EVS ", 8, "MCR"),
                                      ("surround", "SURR ", 4, "AUDIO SUITE")]:
        for n in range(1, count + 1):
            add_group(sources, 0, kind, "%s%d" % (prefix, n), area, 4, 6, 2)
    sources.at(4096, db0="Silence", db2="Silence", db4="MCR", db6="M")

    dests = ports(256, lambda i: "N_U_OUT_%04d" % i)
    for channel in range(1, 33):
        add_group(dests, 1, "M", "MIX CH %02d" % channel, "AUDIO SUITE", 5, 7)
    for kind, prefix, count, area in [("stereo", "TX PGM ", 4, "MCR"),
                                      ("stereo", "MON LS ", 16, "MCR"),
                                      ("stereo", "REC ", 16, "MCR"),
                                      ("stereo", "LINE OUT ", 16, "LINES"),
                                      ("surround", "TX SURR ", 2, "MCR")]:
        for n in range(1, count + 1):
            add_group(dests, 1, kind, "%s%d" % (prefix, n), area, 5, 7)

    pages = {page: ",".join(str(2 * ((page - 1) * 8 + n) + 47) for n in range(1, 9))
             for page in range(1, 9)}
    databases = sources.databases(0, [0, 2, 4, 6])
    databases.update(dests.databases(1, [1, 5, 7]))
    databases[3] = (256, {})  # keep-last-source store, written by destination buttons
    databases[8] = (8, pages)
    write_device(20, databases)


def packager(main_sources):
    """packager_mcr_router, device 30: 64 source packages and 64 destination packages."""
    source_names, details, parameters = {}, {}, {}
    cameras = [i for i, name in main_sources.entries[0].items() if " CAM " in name]
    kinds = ["NEWS", "SPORT", "WEATHER", "STUDIO"]
    for n in range(1, 65):
        source_names[n] = "%s %d" % (kinds[(n - 1) % 4], (n - 1) // 4 + 1)
        details[n] = ("1080i 8ch", "1080p 16ch", "UHD 16ch", "720p 8ch")[(n - 1) % 4]
        parameters[n] = "hd=%d,audio=%d" % (cameras[n - 1], 49 + 2 * ((n - 1) % 32))
    dest_names = {n: ("TX %d PKG" % n if n <= 16 else "REC %d PKG" % (n - 16)) for n in range(1, 65)}
    write_device(30, {0: (64, source_names), 1: (64, dest_names), 2: (64, details),
                      6: (64, parameters)})


def infodrivers():
    # Lock, push-to-indicate, status, test, example and workstation control infodrivers: slots
    # only, no databases.
    for device in (14, 15, 21, 31, 32, 40, 41, 50, 51, 60, 70, 71, 998, 4002):
        write_device(device, {})


if __name__ == "__main__":
    os.makedirs(SYSTEM, exist_ok=True)
    main_sources, _ = main_router()
    small_router()
    audio_router()
    packager(main_sources)
    infodrivers()
