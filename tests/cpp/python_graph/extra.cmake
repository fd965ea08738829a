# The Python API run in an embedded interpreter, for what plain Python cannot reach: constant
# tensors whose data wait in an external file, and the graph's custom input/output entries as the
# graph keeps them. The test's main registers the module (the binding objects, all but the
# module's entry point) as an embedded module of the same name.
file(GLOB python_graph_embed_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/embed/*.cpp)
zil_add_embedded_python_test(python_graph_embed ${python_graph_embed_sources})
