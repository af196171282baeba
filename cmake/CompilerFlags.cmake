# Compiler and linker flags of the whole tree, in one place.

add_compile_options(
  -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wconversion -Wsign-conversion -Wold-style-cast -Wcast-qual -Wformat=2)

# No silent QString <-> const char* conversions, and no narrowing between a
# signal's and a slot's arguments.
add_compile_definitions(QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# The test command turns warnings into errors, so the tree stays clean.
option(LARK_WERROR "Treat compiler warnings as errors" OFF)
if(LARK_WERROR)
  add_compile_options(-Werror)
endif()

# Release hardening: checked buffer functions, stack canaries, and a
# relocation table that is read-only once the program runs.
add_compile_options(
  "$<$<CONFIG:Release>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3;-fstack-protector-strong>")
add_link_options("$<$<CONFIG:Release>:LINKER:-z,relro,-z,now>")

# AddressSanitizer and UndefinedBehaviorSanitizer (CI's second pass): any
# finding stops the program, so the test that caused it fails.
option(LARK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(LARK_SANITIZE)
  set(lark_sanitize_flags
    -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=undefined,float-cast-overflow
    -fno-omit-frame-pointer)
  add_compile_options(${lark_sanitize_flags})
  add_link_options(${lark_sanitize_flags})
endif()
