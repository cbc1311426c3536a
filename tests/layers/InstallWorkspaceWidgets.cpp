#include "workspace/WorkspaceLayerWidgets.h"

// Layers make their list rows, canvas tools and colour picker through the
// workspace's widgets, installed here before any test runs as the main
// component installs them in the application.
namespace
{
const bool widgetsInstalled = (WorkspaceLayerWidgets::install(), true);
} // namespace
