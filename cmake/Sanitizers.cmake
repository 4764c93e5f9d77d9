# AddressSanitizer and UndefinedBehaviorSanitizer for every target, when asked for.
if(KORVALIN_SANITIZE)
  set(korvalin_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
                               -fno-omit-frame-pointer)
  add_compile_options(${korvalin_sanitizer_flags})
  add_link_options(${korvalin_sanitizer_flags})
endif()
