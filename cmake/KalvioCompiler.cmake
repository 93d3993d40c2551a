# Compiler settings shared by every target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Precompiled headers need these sloppiness settings to be cached at all. Paths under
  # the source folder are hashed relative to it and the working folder is left out of
  # the hash, so a clone in another folder of the same machine reuses the cache.
  set(KALVIO_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${KALVIO_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KALVIO_LAUNCHER})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Debug information names sources relative to the source folder, so it does not tie a
# cached object to the folder it was built in.
add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.)
# Conversions between bytes and text always name their encoding.
add_compile_definitions(QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
                        QT_NO_URL_CAST_FROM_STRING QT_NO_KEYWORDS)

# Sanitizer builds, made by hand in a folder of their own (never by scripts/test.sh):
#   address  AddressSanitizer with UndefinedBehaviorSanitizer; any report ends the run
#   thread   ThreadSanitizer; reports outside cmake/tsan.supp fail the test
# Leaks of the uninstrumented system libraries are listed in cmake/lsan.supp.
# Every target takes the flags: the program, its plug-ins, the simulated devices and
# the tests. The tests get the runtime options through their CTest environment.
set(KALVIO_SANITIZE "" CACHE STRING "Sanitizer build: address or thread (empty: none)")
set_property(CACHE KALVIO_SANITIZE PROPERTY STRINGS "" address thread)
set(KALVIO_SANITIZER_ENVIRONMENT "")
# Shared libraries that must name every library they need.
set(KALVIO_NO_UNDEFINED -Wl,--no-undefined)
if(KALVIO_SANITIZE)
  if(KALVIO_FUZZ_ONLY)
    message(FATAL_ERROR "KALVIO_SANITIZE and KALVIO_FUZZ_ONLY are separate builds")
  endif()
  if(KALVIO_SANITIZE STREQUAL "address")
    set(sanitizers address,undefined)
    # Reports end the process, so a test that shows one fails. A failed allocation
    # returns null as the C library's does (Qt turns it into std::bad_alloc, which the
    # program answers), and freed blocks held back for use-after-free checks stay under
    # 64 MB: tests that hold a child to a little memory (AddressSpaceLimit.h) otherwise
    # see the runtime's 256 MB quarantine fill it. The runtime's __tls_get_addr
    # interceptor (to LLVM 16) can take a dynamic TLS block of today's glibc for the
    # header of glibc 2.19's and hand the leak check a bogus range, on which its tracer
    # dies at the process's end (the face finder's tests, every run): it is switched off.
    set(KALVIO_SANITIZER_ENVIRONMENT
        "ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=64:intercept_tls_get_addr=0"
        "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  elseif(KALVIO_SANITIZE STREQUAL "thread")
    set(sanitizers thread)
    # The C library calls (copies, allocations) that Debian's uninstrumented Qt makes
    # are not checked: Qt orders them under locks the sanitizer cannot see. A failed
    # allocation returns null as the C library's does.
    set(KALVIO_SANITIZER_ENVIRONMENT
        "TSAN_OPTIONS=halt_on_error=1:allocator_may_return_null=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan.supp")
  else()
    message(FATAL_ERROR "KALVIO_SANITIZE: address or thread, not '${KALVIO_SANITIZE}'")
  endif()
  set(flags -fsanitize=${sanitizers} -fno-omit-frame-pointer)
  if(KALVIO_SANITIZE STREQUAL "address")
    list(APPEND flags -fno-sanitize-recover=all)
  endif()
  add_compile_options(${flags})
  add_link_options(${flags})
  add_compile_definitions(KALVIO_SANITIZER_BUILD)
  if(KALVIO_SANITIZE STREQUAL "thread")
    # Every executable replaces the runtime's clone, so that the children QProcess
    # starts with clone(CLONE_VM | CLONE_VFORK) run as the fork the runtime expects.
    add_library(kalvio_tsan_clone OBJECT ${CMAKE_CURRENT_LIST_DIR}/TsanCloneAsFork.cpp)
    link_libraries($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:kalvio_tsan_clone>)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND KALVIO_SANITIZE STREQUAL "address")
    # Shared libraries linked with --no-undefined need the runtime as a shared library
    # too; the programs find it through their run path, and the libraries they load
    # find it already loaded (a plug-in's run path names only its own folders).
    add_link_options(-shared-libsan)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(runtime_folder ${runtime_path} DIRECTORY)
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-Wl,-rpath,${runtime_folder}>)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang's shared thread runtime dies before main (the C++ library's start-up calls
    # an interceptor not yet set up), so the programs carry the runtime and the shared
    # libraries take its symbols from the program that loads them.
    set(KALVIO_NO_UNDEFINED "")
  endif()
endif()
