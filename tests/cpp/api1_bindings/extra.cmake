# The binding helpers of the Python module (NumPy mapping, array intake, conversions) tested in
# C++ with an embedded interpreter that imports NumPy from the build's Python environment.
# Needs the module build and a shared Python library; skipped otherwise, and in the sanitizer
# build (which runs the Python tests against its own module).
if(ZIL_BUILD_PYTHON AND NOT ZIL_SANITIZE)
  find_package(Python3 3.12 EXACT COMPONENTS Interpreter Development.Embed)
  if(TARGET Python3::Python)
    file(GLOB api1_embed_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/embed/*.cpp)
    add_executable(test_api1_embed ${api1_embed_sources}
                   ${CMAKE_SOURCE_DIR}/python/ArrayIntake.cpp
                   ${CMAKE_SOURCE_DIR}/python/BindingConversions.cpp
                   ${CMAKE_SOURCE_DIR}/python/NumpyTypes.cpp ${CMAKE_SOURCE_DIR}/python/OpBindings.cpp
                   ${CMAKE_SOURCE_DIR}/python/PyIrUtils.cpp
                   $<TARGET_OBJECTS:zil_core>)
    target_compile_options(test_api1_embed PRIVATE ${ZIL_PYTHON_COMPILE_OPTIONS})
    target_include_directories(test_api1_embed PRIVATE ${CMAKE_SOURCE_DIR}
                               ${CMAKE_SOURCE_DIR}/Core/Validation/src ${CMAKE_SOURCE_DIR}/tests/cpp)
    # As the module is built: the binding library's types have hidden visibility.
    set_target_properties(test_api1_embed PROPERTIES CXX_VISIBILITY_PRESET hidden)
    target_compile_definitions(test_api1_embed PRIVATE ZIL_PYTHON_SITE="${Python3_SITEARCH}")
    target_link_libraries(test_api1_embed PRIVATE pybind11::pybind11 Python3::Python GTest::gtest
                          ${CMAKE_DL_LIBS})
    add_test(NAME api1_embed COMMAND test_api1_embed)
    set_tests_properties(api1_embed PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR} TIMEOUT 300)
  endif()
endif()
