# Every getter and setter kind of the op class properties, run on plain ops in an embedded
# interpreter (the classes of the module bind only some of the kinds).
file(GLOB accessor_embed_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/embed/*.cpp)
zil_add_embedded_python_test(opclass_accessors ${accessor_embed_sources}
                             ${CMAKE_SOURCE_DIR}/tests/cpp/python_helpers/embed/main.cpp)
