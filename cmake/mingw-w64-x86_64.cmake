# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (GCC, posix
# threads). Used by scripts/build-windows.sh for Qt, its companions and the
# viewer. Tests and other built programs run through wine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QX770_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   /usr/bin/${QX770_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${QX770_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER  /usr/bin/${QX770_MINGW}-windres)
set(CMAKE_AR           /usr/bin/${QX770_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB       /usr/bin/${QX770_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# The mingw runtime, plus whatever the caller adds (the cross-built Qt and
# its companions, by -DCMAKE_FIND_ROOT_PATH).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${QX770_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/wine)
