#!/bin/sh
# makensis for CPack, building a 64-bit Unicode installer.
exec makensis -XTarget\ amd64-unicode "$@"
