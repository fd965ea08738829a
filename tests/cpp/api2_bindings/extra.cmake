# The Python API run in an embedded interpreter, for what plain Python cannot reach: constant
# tensors whose data wait in an external file, and the graph's custom input/output entries as the
# graph keeps them. The module's sources (all but its entry point) are built into the test and
# registered as an embedded module of the same name. Needs the module build and a shared Python
# library; skipped otherwise, and in the sanitizer build (which runs the Python tests against
# its own module).
if(ZIL_BUILD_PYTHON AND NOT ZIL_SANITIZE)
  find_package(Python3 3.12 EXACT COMPONENTS Interpreter Development.Embed)
  if(TARGET Python3::Python)
    file(GLOB api2_embed_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/embed/*.cpp)
    set(api2_module_sources ${ZIL_PYTHON_SOURCES})
    list(FILTER api2_module_sources EXCLUDE REGEX "/python/ModuleEntry\\.cpp$")
    add_executable(test_api2_embed ${api2_embed_sources} ${api2_module_sources}
                   $<TARGET_OBJECTS:zil_core>)
    target_compile_options(test_api2_embed PRIVATE ${ZIL_PYTHON_COMPILE_OPTIONS})
    target_include_directories(test_api2_embed PRIVATE ${CMAKE_SOURCE_DIR}
                               ${CMAKE_SOURCE_DIR}/Core/Validation/src ${CMAKE_SOURCE_DIR}/tests/cpp)
    # As the module is built: the binding library's types have hidden visibility.
    set_target_properties(test_api2_embed PROPERTIES CXX_VISIBILITY_PRESET hidden)
    target_compile_definitions(test_api2_embed PRIVATE ZIL_PYTHON_SITE="${Python3_SITEARCH}")
    target_link_libraries(test_api2_embed PRIVATE pybind11::pybind11 Python3::Python GTest::gtest
                          ${CMAKE_DL_LIBS})
    add_test(NAME api2_embed COMMAND test_api2_embed)
    set_tests_properties(api2_embed PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR} TIMEOUT 300)
  endif()
endif()
