#!/bin/sh
# Starts the Windows build's program (LIGHTNESS_WINDOWS_PROGRAM) under Wine in place of the Linux
# one, with the arguments and the X screen given: Qt's Windows platform draws through Wine's.
# A Japanese Windows: its code page (932) for what the program prints.
unset QT_QPA_PLATFORM
export LC_ALL=ja_JP.UTF-8
exec wine "$LIGHTNESS_WINDOWS_PROGRAM" "$@"
