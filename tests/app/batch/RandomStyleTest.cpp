/*
 * Draws style indexes from the current group many times, then applies one random style and checks
 * that the stack grows by one layer whose type belongs to that group. The main component supplies
 * both the prototypes and the layer manager.
 */
#include "AppTestHelpers.h"
#include "layers/stack/Layer.h"

using apptest::FreshHome;
using apptest::startedComponent;

TEST (RandomStyle, DrawsAmongTheCurrentGroupsPrototypesAndInstallsOneWithNewSettings)
{
    FreshHome home;
    QeltMainWindow window (startedComponent());
    auto* main = window.getMainComponent();
    const int count = main->getCurrentLayerPrototypes().size();
    ASSERT_GT (count, 0);
    std::set<int> drawn;
    // If ten prototypes were equally likely, 200 draws would miss a given one with odds of 0.9 to
    // the power 200, about 7 in 10 billion.
    for (int i = 0; i < 200; ++i)
    {
        const int index = main->randomStyleIndex();
        ASSERT_GE (index, 0);
        ASSERT_LT (index, count);
        drawn.insert (index);
    }
    EXPECT_EQ ((int) drawn.size(), count); // every prototype can come up

    main->setImages (SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (400, 300)),
                     SxRef<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (200, 150)));
    auto* manager = main->getLayerManager();
    const int before = manager->getNumLayers();
    main->threadedRenderSuppressed = true; // the render request is not what is tested here
    main->applyRandomStyle();
    ASSERT_EQ (manager->getNumLayers(), before + 1);
    const auto typeName = manager->getLayer (manager->getNumLayers() - 1)->getTypeName();
    bool ofTheGroup = false;
    for (auto* prototype : main->getCurrentLayerPrototypes())
        ofTheGroup = ofTheGroup || prototype->getTypeName() == typeName;
    EXPECT_TRUE (ofTheGroup) << typeName;
}
