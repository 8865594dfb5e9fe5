# Cross-building for 64-bit ARM with Debian's cross compiler against a sysroot
# of arm64 packages (scripts/check-aarch64.sh makes it); programs run under qemu.
# The sysroot comes as -DFUSEWICK_ARM_SYSROOT or, in the inner projects
# CMake makes to try the compiler, from the environment.
if(NOT FUSEWICK_ARM_SYSROOT)
  set(FUSEWICK_ARM_SYSROOT $ENV{FUSEWICK_ARM_SYSROOT})
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT ${FUSEWICK_ARM_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${FUSEWICK_ARM_SYSROOT})
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${FUSEWICK_ARM_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    ${FUSEWICK_ARM_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${FUSEWICK_ARM_SYSROOT}/usr/share/pkgconfig)
