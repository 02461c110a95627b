#!/bin/sh
# Compiles Qt for Windows with -O1 instead of Qt's own -O2/-O3 (the last -O given wins): Qt's build
# takes a third less time on this shared machine, and the program draws a 400 x 400 grey square.
exec "$@" -O1
