# The hardening that Debian builds its packages with (dpkg-buildflags, plus
# immediate binding), so that the installed programs are built as the
# distribution's own are. Fortified functions need the optimizer, so Debug
# builds go without them.
option(QUORLANE_HARDENING "Build with stack protection, fortified functions and read-only relocations" ON)
if(QUORLANE_HARDENING AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
