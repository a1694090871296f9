# The one target that carries the compile options of every Vantrel target.
# A target that must not be sanitized (the JNI library loaded into a JVM)
# sets its property VANTREL_NO_SANITIZE to ON; the generator expressions
# below read that property from the consuming target.
add_library(vantrel_options INTERFACE)

target_compile_options(vantrel_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  $<$<BOOL:${VANTREL_WERROR}>:-Werror>)

if(VANTREL_SANITIZE)
  set(_vantrel_san_on "$<NOT:$<BOOL:$<TARGET_PROPERTY:VANTREL_NO_SANITIZE>>>")
  set(_vantrel_san_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(vantrel_options INTERFACE "$<${_vantrel_san_on}:${_vantrel_san_flags}>")
  target_link_options(vantrel_options INTERFACE "$<${_vantrel_san_on}:${_vantrel_san_flags}>")
endif()

if(VANTREL_FUZZ)
  # Coverage instrumentation for every library; the fuzz executables add
  # the libFuzzer driver itself.
  set(_vantrel_fuzz_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(vantrel_options INTERFACE ${_vantrel_fuzz_flags})
  target_link_options(vantrel_options INTERFACE -fsanitize=address,undefined)
endif()
