#pragma once

// Marks the classes and functions of the GUI layer that are exported. The layer is compiled into
// libhalix-tavorin (with Dear ImGui), which exports them to the program and its parts.
#define HALIX_GUI_API __attribute__((visibility("default")))
