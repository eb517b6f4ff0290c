# Client code of Wayland protocols, generated at build time by wayland-scanner
# from the XML files that wayland-protocols installs:
#   wayland_client_protocols(<sources variable> <output folder> stable/xdg-shell/xdg-shell ...)
# sets <sources variable> to the generated headers and code; the headers are
# named <name>-client-protocol.h in the output folder.
find_package(PkgConfig REQUIRED)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
if(NOT WAYLAND_SCANNER OR NOT WAYLAND_PROTOCOLS_DIR)
  message(FATAL_ERROR "wayland-scanner or wayland-protocols is missing (libwayland-dev, wayland-protocols)")
endif()

function(wayland_client_protocols sources_variable output_dir)
  set(sources)
  foreach(protocol ${ARGN})
    get_filename_component(name ${protocol} NAME)
    set(xml ${WAYLAND_PROTOCOLS_DIR}/${protocol}.xml)
    set(header ${output_dir}/${name}-client-protocol.h)
    set(code ${output_dir}/${name}-protocol.c)
    add_custom_command(
      OUTPUT ${header} ${code}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
      DEPENDS ${xml}
      COMMENT "Generating the ${name} client code")
    list(APPEND sources ${header} ${code})
  endforeach()
  set(${sources_variable} ${sources} PARENT_SCOPE)
endfunction()
