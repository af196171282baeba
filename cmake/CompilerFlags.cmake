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

# Release: every function and variable in a section of its own, so the
# programs' link can drop what nothing reaches and place what the start
# runs (lark_lean_link); inline functions stay out of the dynamic symbols.
add_compile_options(
  "$<$<CONFIG:Release>:-ffunction-sections;-fdata-sections;-fvisibility-inlines-hidden>")

# The programs' Release link, so the start maps and touches fewer pages:
# sections nothing reaches are dropped, the functions the start runs come
# first, together (StartupOrder.ld, written by cmake/startup-order.py), and
# the relative relocations are packed (DT_RELR, glibc 2.36) when the linker
# can.
option(LARK_STARTUP_ORDER "Lay out the functions the start runs first (off to profile)" ON)
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" LARK_HAVE_RELR)
function(lark_lean_link target)
  set(order ${PROJECT_SOURCE_DIR}/cmake/StartupOrder.ld)
  set(opts --gc-sections)
  if(LARK_STARTUP_ORDER)
    list(APPEND opts -T ${order})
  endif()
  if(LARK_HAVE_RELR)
    list(APPEND opts -z pack-relative-relocs)
  endif()
  list(JOIN opts "," opts)
  target_link_options(${target} PRIVATE "$<$<CONFIG:Release>:LINKER:${opts}>")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order})
endfunction()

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
