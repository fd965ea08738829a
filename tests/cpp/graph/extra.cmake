# The graph benchmark, run by hand: <build>/bench_graph (or --quick for 1,000 and 10,000 ops).
# It reports timings only; timings are not part of the test suite.
add_executable(bench_graph ${CMAKE_SOURCE_DIR}/bench/bench_graph.cpp $<TARGET_OBJECTS:zil_core>)
target_include_directories(bench_graph PRIVATE ${CMAKE_SOURCE_DIR}
                           ${CMAKE_SOURCE_DIR}/Core/Validation/src)
target_link_libraries(bench_graph PRIVATE ${CMAKE_DL_LIBS})
# The graph editing benchmark, run by hand: <build>/bench_graph_edit (or --quick).
add_executable(bench_graph_edit ${CMAKE_SOURCE_DIR}/bench/bench_graph_edit.cpp
                                $<TARGET_OBJECTS:zil_core>)
target_include_directories(bench_graph_edit PRIVATE ${CMAKE_SOURCE_DIR}
                           ${CMAKE_SOURCE_DIR}/Core/Validation/src)
target_link_libraries(bench_graph_edit PRIVATE ${CMAKE_DL_LIBS})
