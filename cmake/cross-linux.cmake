# Cross-builds for another Linux machine with Debian's cross compilers: INDEXER_CROSS_ARCH is
# aarch64 or s390x, INDEXER_SYSROOT (optional) a folder where the target's -dev packages were
# unpacked when multiarch cannot install them. Every program is linked statically, so that
# qemu-user runs it with no loader or libraries of the target's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${INDEXER_CROSS_ARCH})
set(triple ${INDEXER_CROSS_ARCH}-linux-gnu)
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${triple})
set(CMAKE_FIND_ROOT_PATH /usr/${triple} /)
if(INDEXER_SYSROOT)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${INDEXER_SYSROOT})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# the unit tests' double of the C library's calls needs the library's own behind it
set(CMAKE_CXX_FLAGS_INIT -DINDEXER_STATIC_LIBC)
# ICU's and PCRE2's static libraries, ICU's data last on the line
if(INDEXER_SYSROOT)
  set(target_usr ${INDEXER_SYSROOT}/usr)
else()
  set(target_usr /usr)
endif()
set(ICU_INCLUDE_DIR ${target_usr}/include CACHE PATH "")
set(ICU_UC_LIBRARY_RELEASE ${target_usr}/lib/${triple}/libicuuc.a CACHE FILEPATH "")
set(ICU_I18N_LIBRARY_RELEASE ${target_usr}/lib/${triple}/libicui18n.a CACHE FILEPATH "")
set(PCRE2_INCLUDE_DIR ${target_usr}/include CACHE PATH "")
set(PCRE2_LIBRARY ${target_usr}/lib/${triple}/libpcre2-8.a CACHE FILEPATH "")
set(CMAKE_CXX_STANDARD_LIBRARIES "${target_usr}/lib/${triple}/libicudata.a -ldl -lpthread" CACHE STRING "")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${INDEXER_CROSS_ARCH})
