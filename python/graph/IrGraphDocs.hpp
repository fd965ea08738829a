// Docstrings of the Python class IrGraph, one per member (members of the graph's editing
// operations included), named after the Python member.
#pragma once

namespace modeltools::irgraph_wrapper_api::graph_docs {

// Docstring of the add_tensor overload that takes a tensor object; the two overloads that build a
// tensor share add_tensor below.
inline constexpr const char* add_tensor_object = "Adds a Tensor to the IrGraph during Conversion";
// Ends in a newline and indentation like the multi-line texts below. pybind11 joins the docstrings
// of all add_tensor overloads into one __doc__.
inline constexpr const char* add_tensor =
    "Adds a Tensor to the IrGraph during Conversion\n         ";
// Used for get_tensor_map, which takes no arguments.
inline constexpr const char* get_tensor_map =
    "Get a map of id to tensors\n"
    "         Returns:\n"
    "            Map of id to tensors\n"
    "         ";
// Used for get_tensor, registered with the single keyword name.
inline constexpr const char* get_tensor = "Gets a Tensor added to the graph.";
// Used for inject; it refers readers to the C++ method instead of listing its six arguments.
inline constexpr const char* inject = "See the documentation for IrGraph::inject().";
// Used for inject_implicit_permute, likewise pointing at the C++ method.
inline constexpr const char* inject_implicit_permute =
    "See the documentation for IrGraph::injectImplicitPermute().";
// Used for get_ops; the order it promises is whatever IrGraph::getOps returns.
inline constexpr const char* get_ops =
    "Get all of the ops in the graph in execution order\n"
    "         Returns:\n"
    "            List of ops in the graph in execution order\n"
    "         ";
// Used for the const get_op overload that looks an op up by name.
inline constexpr const char* get_op =
    "Get an op from the graph by name\n"
    "         Args:\n"
    "              op_name : str\n"
    "                The name of the op to retrieve from the graph\n"
    "         Returns:\n"
    "            The op with the input name\n"
    "         ";
// Used for has_op, registered with keyword op_name as documented.
inline constexpr const char* has_op =
    "Checks if the graph has an op with the input name\n"
    "         Args:\n"
    "              op_name : str\n"
    "                The name of the op to check for in the graph\n"
    "         Returns:\n"
    "            True if the graph has an op with the input name, false otherwise\n"
    "         ";
// Used for modify_io_datatype, registered with the single keyword io_dtypes.
inline constexpr const char* modify_io_datatype =
    "Retrieves an op's output tensors\n"
    "         Args:\n"
    "              io_dtype : dict\n"
    "                Python dictionary of input and output tensor names and their datatype\n"
    "         ";
// Used for has_tensor, registered with keyword tensor_name.
inline constexpr const char* has_tensor =
    "Checks if the graph has a tensor with the input name\n"
    "         Args:\n"
    "              tensor_name : str\n"
    "                The name of the tensor to check for in the graph\n"
    "         Returns:\n"
    "            True if the graph has a tensor with the input name, false otherwise\n"
    "         ";
// Used for reset_qinfo_for_all_tensors, which takes no arguments.
inline constexpr const char* reset_qinfo_for_all_tensors =
    "Reset quantization info for all tensors in the graph";
// Used for update_tensor_name; its keywords old_name and new_name match the registration.
inline constexpr const char* update_tensor_name =
    "Updates the name of the tensor with the input name to the new name\n"
    "         Args:\n"
    "              old_name : str\n"
    "                The name of the tensor to update\n"
    "              new_name : str\n"
    "                The new name of the tensor\n"
    "         ";
// Used for update_tensor_type; its Args block is indented two spaces deeper than its neighbours,
// and Python shows that indentation as written.
inline constexpr const char* update_tensor_type =
    "Updates the type of the tensor with the input name to the new type\n"
    "           Args:\n"
    "                tensor_name : str\n"
    "                  The name of the tensor to update\n"
    "                new_type : str\n"
    "                  The new type of the tensor\n"
    "           ";
// Used for prune. The registration requires force_remove, so callers always pass it.
inline constexpr const char* prune =
    "Disconnects and removes the given op from the graph when its tensors have no consumers.\n"
    "          When force_remove is true, the op is removed irrespective of its output tensor "
    "consumers.\n"
    "          ";
// Used for squash, registered with four required arguments: op, input_name, force_squash_into_next
// and is_data_movement_op.
inline constexpr const char* squash =
    "Squashes the given op into the previous op depending the input_name or into the next ops if\n"
    "         squash_into_next is true.";
// Used for replace, with keywords old_op and new_op.
inline constexpr const char* replace =
    "Replaces old op in the graph with a similar new op\n"
    "         Args:\n"
    "              old_op : IrOp\n"
    "                The old op to be replaced\n"
    "              new_op : IrOp\n"
    "                The new op which replaces the old op\n"
    "         ";
// Used for remove_op_as_consumer, with keywords op and tensor in that order.
inline constexpr const char* remove_op_as_consumer =
    "Removes the given node from tensor's list of consumers\n"
    "         Args:\n"
    "              op : IrOp\n"
    "                The op to be removed from the list of consumers\n"
    "              tensor : IrTensor\n"
    "                The tensor which has op as consumer and needs to be removed.\n"
    "         ";
// Used for set_name, the only way the read-only name property changes from Python.
inline constexpr const char* set_name =
    "Set the name of the graph\n"
    "        Args:\n"
    "            name : str\n"
    "        ";
// Used for set_optional_bias, with keyword use_optional_bias.
inline constexpr const char* set_optional_bias =
    "Enable optional bias handling for optimization passes\n"
    "        Args:\n"
    "            use_optional_bias : bool\n"
    "        ";
// Used for get_static_tensor, with keyword name.
inline constexpr const char* get_static_tensor =
    "Given a tensor name, gets the static tensor with that name\n"
    "        Args:\n"
    "            name : str\n"
    "        ";
// Used for get_trace_info, which Python reaches through a lambda returning a copy.
inline constexpr const char* get_trace_info =
    "Retrieves the traceInfo obj.\n"
    "         Returns:\n"
    "              Constructed traceInfo\n"
    "         ";
// Used for update_graph_property_mask, with keywords property and bool_value.
inline constexpr const char* update_graph_property_mask =
    "updates the IrGraph property mask value\n"
    "        Args:\n"
    "            property : IrGraphPropertyMask\n"
    "            bool_value : boolean\n"
    "        ";
// Used for is_updateable; this and the four texts after it document argument-free predicates.
inline constexpr const char* is_updateable =
    "Check if graph is updateable\n"
    "         Returns:\n"
    "              True if the graph has updateable tensors, false otherwise\n"
    "         ";
// Used for is_adapter_only_quant_updateable.
inline constexpr const char* is_adapter_only_quant_updateable =
    "Check if graph has adapter only updateable encodings\n"
    "         Returns:\n"
    "              True if the graph has adapter only updateable encodings, false otherwise\n"
    "         ";
// Used for is_float_only_quant_updateable.
inline constexpr const char* is_float_only_quant_updateable =
    "Check if graph has only float lora branches and no updatable quantization encodings\n"
    "        Returns:\n"
    "              True if the graph has only float lora branches and no updatable quantization "
    "encodings, false otherwise\n"
    "        ";
// Used for is_no_quant_updateable.
inline constexpr const char* is_no_quant_updateable =
    "Check if graph has no updateable encodings\n"
    "        Returns:\n"
    "              True if the graph has no updateable encodings, false otherwise\n"
    "        ";
// Used for is_all_quant_updateable.
inline constexpr const char* is_all_quant_updateable =
    "Check if graph has all updateable encodings\n"
    "        Returns:\n"
    "              True if the graph has all updateable encodings, false otherwise\n"
    "        ";
// Used for get_all_updatable_tensors; pybind11's STL casters turn a returned std::set into a
// Python set.
inline constexpr const char* get_all_updatable_tensors =
    "Get all updatable tensor names from the graph\n"
    "         Returns:\n"
    "             set: Set of tensor names that are marked as updatable\n"
    "         ";
// Used for validate_graph, which takes no arguments.
inline constexpr const char* validate_graph =
    "Run validateZilOpConfig and validateOp on all of the ops in the graph";
// Used for set_zero_consumers_tensors_as_graph_output.
inline constexpr const char* set_zero_consumers_tensors_as_graph_output =
    "Sets tensors with zero consumers as graph output tensors by updating their tensor type to "
    "APP_READ";
// Used for remove_disconnected_nodes. Its required argument remove_unused_inputs is not mentioned
// in this text.
inline constexpr const char* remove_disconnected_nodes =
    "Remove disconnected nodes from the graph that are not connected to input or output tensors";
// Used for validation_framework_tracing_completeness, which binds
// IrGraph::validateTraceInfoCompleteness with keyword stage.
inline constexpr const char* validation_framework_tracing_completeness =
    "validate the IrGraph framework tracing completeness.\n"
    "         Returns:\n"
    "            None\n"
    "         ";
// Used for set_quant_encoding_version. The registered keyword is quant_encoding_version.
inline constexpr const char* set_quant_encoding_version =
    "Set the quant encoding version\n"
    "         Args:\n"
    "            encoding_version: QuantEncodingVersion\n"
    "         ";
// Used for set_user_custom_io, which binds the free function setUserCustomIO with keyword entries.
inline constexpr const char* set_user_custom_io =
    "Sets the Custom IO entries of the IrGraph from Python's Custom IO list of entries";

}  // namespace modeltools::irgraph_wrapper_api::graph_docs
