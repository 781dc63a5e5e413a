#!/usr/bin/env python3
"""Packs a door directory into the fuzz input of door_input.h, for seeds.

    pack_door.py DIRECTORY OUTPUT [--argument night|/S|/C] [--keys TEXT]
                 [--date YYYY-MM-DD] [--fault OP NAME SKIP]
"""
import argparse
import os
import struct

NAMES = ["keys", "main.dat", "main2.dat", "maint.dat", "user.dat", "log.txt", "msga.dat", "msgb.dat",
         "msgc.dat", "msgd.dat", "msge.dat", "msgf.dat", "msgg.dat", "msgh.dat", "msgi.dat", "msgj.dat",
         "msgk.dat", "msgl.dat", "msgm.dat", "msgn.dat", "msgo.dat", "msgp.dat", "MAIN.DAT", "MSGA.DAT",
         "USER.DAT", "user.cpy", "main.cpy", "msga.tmp", "privatea.dat", "node.1", "a.bsy"]
ARGUMENTS = {"night": 0, "/S": 2, "/C": 3}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("directory")
    parser.add_argument("output")
    parser.add_argument("--argument", default="night", choices=ARGUMENTS)
    parser.add_argument("--keys", default="")
    parser.add_argument("--date", default="1996-03-05")
    parser.add_argument("--fault", nargs=3, metavar=("OP", "NAME", "SKIP"))
    options = parser.parse_args()

    year, month, day = (int(part) for part in options.date.split("-"))
    out = bytes([ARGUMENTS[options.argument], year - 1993, month - 1, day - 1])
    if options.fault:
        op, name, skip = options.fault
        out += bytes([int(op) + 1, NAMES.index(name), int(skip)])
    else:
        out += bytes([0, 0, 0])
    if options.keys:
        keys = options.keys.encode().replace(b"\\n", b"\n")
        out += bytes([0]) + struct.pack("<H", len(keys)) + keys
    for name in sorted(os.listdir(options.directory)):
        if name not in NAMES:
            continue
        with open(os.path.join(options.directory, name), "rb") as f:
            data = f.read()
        out += bytes([NAMES.index(name)]) + struct.pack("<H", len(data)) + data
    with open(options.output, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
