# The external-data benchmark: a full run by hand (build/bench_external_tensors), a quick run
# with its checks in the test suite.
add_executable(bench_external_tensors ${CMAKE_SOURCE_DIR}/bench/bench_external_tensors.cpp
                                      $<TARGET_OBJECTS:zil_core>)
target_include_directories(bench_external_tensors PRIVATE ${CMAKE_SOURCE_DIR}
                           ${CMAKE_SOURCE_DIR}/Core/Validation/src)
target_link_libraries(bench_external_tensors PRIVATE ${CMAKE_DL_LIBS})
add_test(NAME bench_external_tensors_quick COMMAND bench_external_tensors --quick)
set_tests_properties(bench_external_tensors_quick PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
