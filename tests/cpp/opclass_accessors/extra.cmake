# Every getter and setter kind of the op class properties, run on plain ops in an embedded
# interpreter (the classes of the module bind only some of the kinds). Needs the module build and
# a shared Python library; skipped otherwise, and in the sanitizer build (which runs the Python
# tests against its own module).
if(ZIL_BUILD_PYTHON AND NOT ZIL_SANITIZE)
  find_package(Python3 3.12 EXACT COMPONENTS Interpreter Development.Embed)
  if(TARGET Python3::Python)
    file(GLOB accessor_embed_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/embed/*.cpp)
    add_executable(test_opclass_accessors ${accessor_embed_sources}
                   ${CMAKE_SOURCE_DIR}/tests/cpp/api1_bindings/embed/main.cpp
                   ${CMAKE_SOURCE_DIR}/python/OpProperties.cpp
                   ${CMAKE_SOURCE_DIR}/python/ArrayIntake.cpp
                   ${CMAKE_SOURCE_DIR}/python/BindingConversions.cpp
                   ${CMAKE_SOURCE_DIR}/python/NumpyTypes.cpp $<TARGET_OBJECTS:zil_core>)
    target_compile_options(test_opclass_accessors PRIVATE ${ZIL_PYTHON_COMPILE_OPTIONS})
    target_include_directories(test_opclass_accessors PRIVATE ${CMAKE_SOURCE_DIR}
                               ${CMAKE_SOURCE_DIR}/Core/Validation/src ${CMAKE_SOURCE_DIR}/tests/cpp)
    # As the module is built: the binding library's types have hidden visibility.
    set_target_properties(test_opclass_accessors PROPERTIES CXX_VISIBILITY_PRESET hidden)
    target_compile_definitions(test_opclass_accessors PRIVATE ZIL_PYTHON_SITE="${Python3_SITEARCH}")
    target_link_libraries(test_opclass_accessors PRIVATE pybind11::pybind11 Python3::Python
                          GTest::gtest ${CMAKE_DL_LIBS})
    add_test(NAME opclass_accessors COMMAND test_opclass_accessors)
    set_tests_properties(opclass_accessors PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                         TIMEOUT 300)
  endif()
endif()
