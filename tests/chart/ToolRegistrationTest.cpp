// The registered tool classes, in the order the editors list them: the
// stored class name, the description and the editor of each; registering
// twice keeps one of each, unregistering takes them all out.
#include "chart/component/StandardTools.h"
#include "chart/tools/PlotCustomTool.h"
#include "chart/tools/ToolTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::chart;

// Unregistering first empties the shared registry, so the count checked below is only what the two
// registrations add. The second RegisterStandardToolTypes call must add nothing, or the count
// would be 34 rather than 17.
TEST(ToolRegistration, NamesDescriptionsAndEditorsInOrder) {
    // One expected registration, in list order: the stored class name, the description a new
    // instance reports, and its editor class name. Editors may be shared, as TAnnotationTool and
    // TRectangleTool both use TAnnotationToolEdit.
    struct Row {
        const char* name;
        const char* description;
        const char* editor;
    };
    const std::vector<Row> expected = {
        {"TCursorTool", "Cursor", "TCursorToolEditor"},
        {"TDragMarksTool", "Drag Marks", "TDragMarksToolEditor"},
        {"TAxisArrowTool", "Axis Arrows", "TAxisArrowToolEditor"},
        {"TDrawLineTool", "Draw Line", "TDrawLineEdit"},
        {"TNearestTool", "Nearest Point", "TNearestToolEdit"},
        {"TColorBandTool", "Color Band", "TColorBandToolEditor"},
        {"TColorLineTool", "Color Line", "TColorLineToolEditor"},
        {"TRotateTool", "Rotate", "TRotateToolEditor"},
        {"TChartImageTool", "Image", "TChartImageToolEditor"},
        {"TMarksTipTool", "Mark Tips", "TMarksTipToolEdit"},
        {"TAnnotationTool", "Annotation", "TAnnotationToolEdit"},
        {"TSeriesAnimationTool", "Series Animation", "TSeriesAnimToolEditor"},
        {"TGridBandTool", "Grid Band", "TGridBandToolEdit"},
        {"TAxisScrollTool", "Axis Scroll", "TAxisToolEditor"},
        {"TRectangleTool", "Rectangle", "TAnnotationToolEdit"},
        {"TClipSeriesTool", "Clip Series", "TSeriesToolEditor"},
        {"TExtraLegendTool", "Extra Legend", "TExtraLegendEditor"},
    };
    UnregisterStandardToolTypes();
    RegisterStandardToolTypes();
    RegisterStandardToolTypes();
    // This is an ASSERT and not an EXPECT because the loop below indexes expected by i, and a
    // longer registry would read past its end.
    ASSERT_EQ(ToolTypes().Count(), int(expected.size()));
    for (int i = 0; i < ToolTypes().Count(); ++i) {
        const TToolClass& c = *ToolTypes().GetItem(i);
        const Row& row = expected[std::size_t(i)];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(c.Name, row.name);
        // A fresh instance supplies the description and editor name, and InstanceOf must accept
        // what its own class created.
        auto tool = c.Create();
        EXPECT_EQ(tool->DescriptionText(), row.description);
        EXPECT_EQ(tool->EditorClassName(), row.editor);
        EXPECT_TRUE(c.InstanceOf(*tool));
        // Looking up by the class's Type must give the same position as looking up by index.
        EXPECT_EQ(ToolTypes().IndexOf(c.Type), i);
    }
    UnregisterStandardToolTypes();
    EXPECT_EQ(ToolTypes().Count(), 0);
    RegisterStandardToolTypes();  // as the program keeps them
}
