# SPDX-License-Identifier: MIT
# AddressSanitizer and UndefinedBehaviorSanitizer for every target, when asked for.
if(KORVALIN_SANITIZE)
  set(korvalin_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
                               -fno-omit-frame-pointer)
  add_compile_options(${korvalin_sanitizer_flags})
  add_link_options(${korvalin_sanitizer_flags})
endif()

# libFuzzer's coverage instrumentation for every target; the fuzzer program
# itself links the libFuzzer runtime.
if(KORVALIN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer for every target, for the tests that run more than one
# thread (ctest -L threads). It cannot share a build with AddressSanitizer.
option(KORVALIN_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(KORVALIN_SANITIZE_THREAD)
  if(KORVALIN_SANITIZE OR KORVALIN_FUZZ)
    message(FATAL_ERROR "KORVALIN_SANITIZE_THREAD cannot be combined with AddressSanitizer")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
