#include "LayerTestSupport.h"

#include <gtest/gtest.h>

using namespace layertest;

namespace
{
/** A shell that records what its stack asks and installs itself nowhere: the
    only way a layer reaches it is through the stack it was handed to. */
class OwnShell final : public LayerShell
{
public:
    explicit OwnShell (int limit) : maxLayerCount (limit) {}

    int getMaxLayerCount() const override { return maxLayerCount; }
    bool showsRenderIndicator() const override { return true; }
    void renderRegion (const SxRectF* box, bool) override { regions.push_back (box != nullptr ? *box : SxRectF()); }
    juce::Component* getControlContainer() override { return &container; }
    void setActiveTool (SxTool* tool, bool) override { activeTools.push_back (tool); }
    void forgetTool (SxTool* tool) override { forgottenTools.push_back (tool); }
    bool isHostMode (int) const override { return false; }

    int maxLayerCount;
    std::vector<SxRectF> regions;
    std::vector<SxTool*> activeTools, forgottenTools;
    juce::Component container;
};

class CountedTool final : public SxTool
{
public:
    CountedTool() : SxTool ("countedTool", {}, {}, {}) {}
};

/** A stack of its own shell: the base layer and one stand-in with a sub-layer. */
struct ShellStack
{
    explicit ShellStack (LayerShell* shellToUse) : manager (standInLayerTypes(), shellToUse)
    {
        manager.callback = &callback;
        manager.addLayerOnTop (std::make_unique<StaticImageLayer>());
        auto owned = makeStandIn ("CorvellaPaintLayer");
        top = owned.get();
        manager.addLayerOnTop (std::move (owned));
        sub = addSubLayer (*top, "CorvellaAutoLayer");
    }

    RecordingManagerCallback callback;
    LayerManager manager;
    StandInLayer* top = nullptr;
    StandInLayer* sub = nullptr;
};

SxPropertySet twoLayerStyle()
{
    SxPropertySet style;
    setIntProperty (style, "LayerCount", 2);
    setStringProperty (style, "ClassName0", "CorvellaPaintLayer");
    setStringProperty (style, "ClassName1", "CorvellaColorizeLayer");
    return style;
}
} // namespace

TEST (LayerShell, TwoStacksWithoutAnApplicationEachReachTheirOwnShell)
{
    StandInPrototypes prototypes;
    OwnShell first (3), second (-1);
    ShellStack a (&first), b (&second);

    EXPECT_EQ (a.top->getShell(), &first);
    EXPECT_EQ (a.sub->getShell(), &first);
    EXPECT_EQ (b.top->getShell(), &second);
    EXPECT_EQ (b.sub->getShell(), &second);
    EXPECT_EQ (a.top->getControlContainer(), &first.container);
    EXPECT_EQ (b.top->getControlContainer(), &second.container);

    // Renders and tool changes go to the stack's own shell only.
    a.top->renderRegion (SxRectF (1, 2, 3, 4), false);
    b.sub->renderRegion (SxRectF (5, 6, 7, 8), false);
    ASSERT_EQ (first.regions.size(), 1u);
    EXPECT_EQ (first.regions[0], SxRectF (1, 2, 3, 4));
    ASSERT_EQ (second.regions.size(), 1u);
    EXPECT_EQ (second.regions[0], SxRectF (5, 6, 7, 8));

    auto* toolA = a.top->adoptTool (std::make_unique<CountedTool>());
    auto* toolB = b.top->adoptTool (std::make_unique<CountedTool>());
    a.top->addTool (toolA);
    b.top->addTool (toolB);
    EXPECT_EQ (toolA->shell, &first);
    EXPECT_EQ (toolB->shell, &second);
    CountedTool idle;
    a.top->selectTool (&idle, false);
    EXPECT_EQ (first.activeTools, (std::vector<SxTool*> { &idle }));
    EXPECT_TRUE (second.activeTools.empty());

    // A tool clicked on its strip activates through the shell of its own stack.
    toolB->buttonClicked (nullptr);
    EXPECT_EQ (second.activeTools, (std::vector<SxTool*> { toolB }));

    // A deleted layer's tools are forgotten by the shell they were added under.
    a.manager.deleteLayer (a.top);
    EXPECT_EQ (first.forgottenTools, (std::vector<SxTool*> { toolA }));
    EXPECT_TRUE (second.forgottenTools.empty());

    // Each stack keeps its own shell's layer limit: three user layers at most in
    // the first, none in the second.
    const auto style = twoLayerStyle();
    auto refusing = makeStandIn ("CorvellaAutoLayer");
    a.manager.addLayerOnTop (std::move (refusing));
    a.manager.addLayerOnTop (makeStandIn ("CorvellaAutoLayer"));
    EXPECT_FALSE (a.manager.restoreFromPreset (style, nullptr));
    EXPECT_EQ (a.manager.getNumLayers(), 3);
    EXPECT_TRUE (b.manager.restoreFromPreset (style, nullptr));
    EXPECT_EQ (b.manager.getNumLayers(), 4);
}

TEST (LayerShell, StackWithoutShellAnswersAsWithoutAnApplication)
{
    StandInPrototypes prototypes;
    ShellStack plain (nullptr);
    EXPECT_EQ (plain.manager.getShell(), nullptr);
    EXPECT_EQ (plain.top->getShell(), nullptr);
    EXPECT_EQ (plain.top->getControlContainer(), nullptr);
    plain.top->renderRegion (SxRectF (0, 0, 2, 2), false);

    auto* tool = plain.top->adoptTool (std::make_unique<CountedTool>());
    plain.top->addTool (tool);
    EXPECT_EQ (tool->shell, nullptr);
    tool->buttonClicked (nullptr);
    plain.top->selectTool (tool, false);

    // No layer limit without a shell.
    for (int i = 0; i < 12; ++i)
        plain.manager.addLayerOnTop (makeStandIn ("CorvellaAutoLayer"));
    EXPECT_TRUE (plain.manager.restoreFromPreset (twoLayerStyle(), nullptr));
    EXPECT_EQ (plain.manager.getNumLayers(), 16);

    // A layer in no stack has no shell, and neither has its sub-layer.
    auto loose = makeStandIn ("CorvellaPaintLayer");
    auto* looseSub = addSubLayer (*loose, "CorvellaAutoLayer");
    EXPECT_EQ (loose->getShell(), nullptr);
    EXPECT_EQ (looseSub->getShell(), nullptr);

    // Given a shell later, the stack's layers reach it.
    OwnShell late (-1);
    plain.manager.setShell (&late);
    EXPECT_EQ (plain.top->getShell(), &late);
    plain.top->renderRegion (SxRectF (0, 0, 2, 2), false);
    EXPECT_EQ (late.regions.size(), 1u);
}
