# What `cmake --install` gives a second program to build on: the public headers, the
# static libraries, sxres, the CMake package (find_package(sx CONFIG): sx::platform,
# sx::classlib, sx::component_class, sx::sxres, sx_add_form_resource) and a pkg-config
# file.  The accessibility module goes to lib/sx/ with the window system (platform/).
set(SX_PACKAGE_DIR lib/cmake/sx)

set_target_properties(sx_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(sx_classlib PROPERTIES EXPORT_NAME classlib)
set_target_properties(sx_component_class PROPERTIES EXPORT_NAME component_class)
set_target_properties(sxres PROPERTIES EXPORT_NAME sxres)
install(TARGETS sx_platform sx_classlib sx_component_class sxres EXPORT sxTargets
  ARCHIVE DESTINATION lib
  RUNTIME DESTINATION bin)
install(EXPORT sxTargets NAMESPACE sx:: DESTINATION ${SX_PACKAGE_DIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/include/ ${PROJECT_SOURCE_DIR}/classlib/include/ DESTINATION include)
install(FILES ${PROJECT_SOURCE_DIR}/component_class/sxChgCompo.h DESTINATION include/component_class)

include(CMakePackageConfigHelpers)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/sxConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES
  ${PROJECT_SOURCE_DIR}/cmake/sxConfig.cmake
  ${PROJECT_BINARY_DIR}/sxConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/Resources.cmake
  ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
  DESTINATION ${SX_PACKAGE_DIR})

configure_file(${PROJECT_SOURCE_DIR}/cmake/sx.pc.in ${PROJECT_BINARY_DIR}/sx.pc.in.configured @ONLY)
# The prefix is the one installed to, which `cmake --install --prefix` may choose late.
install(CODE "
  file(READ \"${PROJECT_BINARY_DIR}/sx.pc.in.configured\" pc)
  string(REPLACE \"%PREFIX%\" \"\${CMAKE_INSTALL_PREFIX}\" pc \"\${pc}\")
  file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/pkgconfig/sx.pc\" \"\${pc}\")
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/pkgconfig/sx.pc\")")
