# The graph benchmark: a full run by hand (<build>/bench_graph), a quick run with its check in the
# test suite.
add_executable(bench_graph ${CMAKE_SOURCE_DIR}/bench/bench_graph.cpp $<TARGET_OBJECTS:zil_core>)
target_include_directories(bench_graph PRIVATE ${CMAKE_SOURCE_DIR}
                           ${CMAKE_SOURCE_DIR}/Core/Validation/src)
target_link_libraries(bench_graph PRIVATE ${CMAKE_DL_LIBS})
if(NOT ZIL_SANITIZE)
  add_test(NAME bench_graph_quick COMMAND bench_graph --quick)
  set_tests_properties(bench_graph_quick PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endif()
