/*
 * Holds what the kinds of layer share: settings, images, tools, add-ons, tab pages and sub-layers.
 * Most events, such as loading, saving, resizing and rendering, are passed to the add-ons in
 * registration order before the layer does its own part. Ownership and registration are kept
 * apart: ownedTools and ownedAddons hold the objects, while tools and addons hold plain pointers
 * to those in use. For drawing, takeRenderSettings stores a copy of the settings,
 * settleRenderSettings tells whether they have moved since, and renderCached redraws only when the
 * layer is marked or its size is wrong.
 */
#include "layers/stack/Layer.h"

#include "core/AppServices.h"
#include "core/SxPropertyValues.h"
#include "kit/SxComponent.h"
#include "kit/tabs/SxMainTabController.h"
#include "platform/FileReplace.h"
#include "layers/stack/AddonCallback.h"
#include "layers/stack/LayerCallbacks.h"
#include "layers/stack/LayerManager.h"
#include "layers/stack/LayerSettingKey.h"
#include "layers/stack/LayerShell.h"
#include "layers/tools/LayerWidgets.h"

#include <algorithm>
#include <bit>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace
{
constexpr int tabPageWidth = 256;
constexpr int tabPageHeight = 1000;

/** The keys every layer writes after its add-ons' (in this order), and reads back
    as stored: a missing opacity is 1 and a missing visibility shows the layer. */
constexpr LayerSettingKey<Layer> layerOwnKeys[] = {
    textSetting ("layerName", &Layer::name),
    numberSetting ("layerOpacity", &Layer::opacity, StoredValueRule::asStored, 0.0f, 1.0f, 1.0f),
    flagSetting ("visible", &Layer::visible, true),
};
} // namespace

// Removes the prefix wherever it occurs, not only at the start: "class Foo<class Bar>" becomes
// "Foo<class Bar>", then "Foo<Bar>". Each pass shortens the text by six characters, so the loop
// ends.
juce::String stripClassPrefix (const juce::String& typeName)
{
    juce::String result = typeName;

    for (int found = result.indexOfIgnoreCase ("class "); found >= 0; found = result.indexOfIgnoreCase ("class "))
        result = result.replaceSection (found, 6, {});

    return result;
}

Layer::Layer() = default;

Layer::~Layer()
{
    // The tab pages and the add-ons' controls go first, so no widget that
    // reports to this layer outlives it.
    removeOwnControls();

    image.reset();
    workImage.reset();
    cacheImage.reset();

    // The last registered first; an add-on unregisters itself as it goes. One
    // the layer does not own must have gone before the layer.
    while (! addons.isEmpty())
    {
        auto* last = addons.getLast();
        // deleteAddon does nothing for an add-on this layer does not own, so the list keeps its
        // length. The entry is then dropped by hand, as the loop would otherwise never end.
        const auto before = addons.size();
        deleteAddon (last);

        if (addons.size() == before)
        {
            jassertfalse;
            addons.removeLast();
        }
    }

    deleteTools();
    subLayers.clear();
    masterReference.clear();
}

//==============================================================================
void Layer::deleteTools()
{
    // Each tool remembers the shell it was added under: a layer that outlives
    // its stack (a prototype, an undo copy) still tells the right one.
    for (auto& tool : ownedTools)
        if (tool->shell != nullptr)
            tool->shell->forgetTool (tool.get());

    // This list only points at the tools that ownedTools is about to free, so it is emptied first.
    tools.clearQuick();
    ownedTools.clear();
}

// Takes ownership only. The tool joins the panel's list, and can become the current one, through
// addTool.
void Layer::keepTool (std::unique_ptr<SxTool> tool)
{
    if (tool == nullptr)
        return;

    // A tool made once the layer is in a stack (its panel's tools are made when
    // the panel is first shown) reaches the shell at once; its button's click
    // asks the shell to make it the active tool.
    if (auto* shell = getShell())
        tool->shell = shell;
    ownedTools.push_back (std::move (tool));
}

SxTool* Layer::addTool (std::unique_ptr<SxTool> tool)
{
    auto* added = adoptTool (std::move (tool));
    addTool (added);
    return added;
}

void Layer::deleteTool (SxTool* tool)
{
    const auto found = std::find_if (ownedTools.begin(), ownedTools.end(),
                                     [tool] (const auto& owned) { return owned.get() == tool; });
    if (found == ownedTools.end())
        return;

    // removeTool already moves currentTool on to the first tool left. The check after it covers a
    // tool that was current without being in the list.
    if (tools.contains (tool))
        removeTool (tool);
    if (currentTool == tool)
        currentTool = nullptr;

    // The tool leaves ownedTools before it is destroyed, so anything its destructor sets off no
    // longer finds it there.
    auto doomed = std::move (*found);
    ownedTools.erase (found);
    doomed.reset();
}

// Copies by saving the other layer into a property set and loading that here, so only what a layer
// saves is carried over. Each sub-layer is stored under numbered keys, the second one as
// SubLayerClassNameSub1 and SubLayerEffectDictionarySub1. The copies are added after any
// sub-layers already held.
void Layer::copySettingsFrom (Layer* other)
{
    if (other == nullptr || other == this)
        return;

    SxPropertySet settings;
    other->saveToPropertySet (settings, nullptr);
    setIntProperty (settings, "SubLayerCount", other->getNumSubLayers());

    for (int j = 0; j < other->getNumSubLayers(); ++j)
    {
        auto* sub = other->getSubLayer (j);
        const auto index = juce::String (j);
        setStringProperty (settings, "SubLayerClassNameSub" + index, sub->getClassName());

        SxPropertySet subSettings;
        sub->saveToPropertySet (subSettings, nullptr);
        setChildSetProperty (settings, "SubLayerEffectDictionarySub" + index, subSettings);
    }

    selected = false;
    setNeedsRender (true);
    // Set before the loop below, which needs the manager to create the sub-layers.
    manager = other->manager;
    layerCallback = other->layerCallback;
    loadFromPropertySet (settings, nullptr);

    const int count = juce::jmin (settings.getIntValue ("SubLayerCount", 0), other->getNumSubLayers());

    for (int j = 0; j < count; ++j)
    {
        const auto index = juce::String (j);
        // Sub-layers come from the stack's layer types; a layer outside a stack has none.
        auto sub = manager != nullptr ? manager->createLayerByClassName (settings.getValue ("SubLayerClassNameSub" + index))
                                      : std::unique_ptr<Layer>();

        // A class the manager cannot create is left out, and the remaining sub-layers are still
        // copied.
        if (sub == nullptr || ! settings.containsKey ("SubLayerEffectDictionarySub" + index))
            continue;

        auto subSettings = getChildSetProperty (settings, "SubLayerEffectDictionarySub" + index);
        // Set before loading, so that getShell can answer through the parent while the sub-layer
        // has no manager of its own.
        sub->parent = this;
        sub->loadFromPropertySet (subSettings, nullptr);
        sub->manager = manager;
        sub->selected = false;
        sub->setNeedsRender (true);
        addSubLayer (std::move (sub));
    }
}

LayerItem* Layer::createLayerItem()
{
    auto* widgets = LayerWidgets::installed();
    return widgets != nullptr ? widgets->createLayerItem (*this) : nullptr;
}

// Add-ons go first, while the tab pages still exist. Pages and container are taken out of their
// parents before being deleted, and updatables is emptied so that updateControls has no stale
// widget to call. A second call finds the lists empty and the container null.
void Layer::removeOwnControls()
{
    for (auto* addon : addons)
        addon->removeControls();

    for (auto* tab : tabs)
        if (auto* p = tab->getParentComponent())
            p->removeChildComponent (tab);

    tabs.clear();
    updatables.clearQuick();

    if (controlContainer != nullptr)
        if (auto* p = controlContainer->getParentComponent())
            p->removeChildComponent (controlContainer.get());

    controlContainer.reset();
}

void Layer::removeControls()
{
    removeOwnControls();
}

juce::String Layer::getName() const
{
    return name.isEmpty() ? getTypeName() : name;
}

// Climbs through the parents to the nearest layer with a manager. That manager's answer is final,
// even when it is null.
LayerShell* Layer::getShell() const noexcept
{
    if (manager != nullptr)
        return manager->getShell();
    return parent != nullptr ? parent->getShell() : nullptr;
}

// The first registered tool becomes the current one, not the one just added: adding B after A
// leaves A current.
void Layer::addTool (SxTool* tool)
{
    if (tool != nullptr)
        if (auto* shell = getShell())
            tool->shell = shell;
    tools.add (tool);
    currentTool = tools.getFirst();
}

// Only unregisters; deleteTool is what frees. The current tool falls back to the first one left
// even if another was removed: with A, B and C listed and C current, removing B makes A current.
void Layer::removeTool (SxTool* tool)
{
    tools.removeAllInstancesOf (tool);
    currentTool = tools.isEmpty() ? nullptr : tools.getFirst();
}

juce::Component* Layer::createAddonControls()
{
    for (auto* addon : addons)
        addon->createControls (this);

    return nullptr;
}

void Layer::selectTool (SxTool* tool, bool flag)
{
    // A tool that is already active is only recorded, without asking the shell to activate it
    // again.
    if (tool != nullptr && tool->isActive())
    {
        currentTool = tool;
        return;
    }

    if (auto* shell = getShell())
        shell->setActiveTool (tool, flag);

    // Set after the shell's call, so this choice stands even if activating the tool changed
    // currentTool. A null tool leaves no current tool.
    currentTool = tool;
}

// Called from the AddonCallback constructor, before the derived part exists, so it may store the
// pointer but must not call the add-on's virtual methods.
void Layer::addAddon (AddonCallback* addon)
{
    addons.add (addon);
}

// Called from the AddonCallback destructor, which is how deleting an add-on shortens the list that
// ~Layer loops over.
void Layer::removeAddon (AddonCallback* addon)
{
    addons.removeFirstMatchingValue (addon);
}

// Takes ownership only; the add-on registered itself when it was constructed.
void Layer::keepAddon (std::unique_ptr<AddonCallback> addon)
{
    jassert (addon == nullptr || addon->owner == this);
    if (addon != nullptr)
        ownedAddons.push_back (std::move (addon));
}

void Layer::deleteAddon (AddonCallback* addon)
{
    const auto found = std::find_if (ownedAddons.begin(), ownedAddons.end(),
                                     [addon] (const auto& owned) { return owned.get() == addon; });
    if (found == ownedAddons.end())
        return;

    // Out of the list before it goes, so its destructor finds the list whole.
    auto doomed = std::move (*found);
    ownedAddons.erase (found);
    doomed.reset();
}

void Layer::createControls()
{
    // Clears the list but not ownedTools, so tools made earlier stay alive until deleteTool or
    // deleteTools.
    tools.clearQuick();
    createTabs();
}

void Layer::createTabs()
{
    // There is at least one page, even for a layer that reports no tabs. Only the first starts
    // visible.
    const int count = juce::jmax (1, getTabCount());
    const bool header = usesTabHeader();

    for (int i = 0; i < count; ++i)
    {
        auto* tab = tabs.add (std::make_unique<SxMainTabComponent> (tabPageWidth, header ? 1 : 0));
        tab->setName (juce::String (i));
        tab->setBounds (0, 0, tabPageWidth, tabPageHeight);
        tab->setVisible (i == 0);
    }
}

void Layer::updateControls()
{
    for (auto* tab : tabs)
        tab->update();

    for (auto* widget : updatables)
        widget->update();

    for (auto* addon : addons)
        addon->updateControls();
}

void Layer::addUndoPoint (int kind, int flags)
{
    if (layerCallback != nullptr)
        layerCallback->addUndoPoint (kind, flags);
}

// The array is a copy, but the pages still belong to the layer: its pointers are good only until
// removeOwnControls.
juce::Array<SxMainTabComponent*> Layer::getTabs() const
{
    juce::Array<SxMainTabComponent*> copy;
    copy.addArray (tabs);
    return copy;
}

juce::Component* Layer::getControlContainer()
{
    auto* shell = getShell();
    return shell != nullptr ? shell->getControlContainer() : nullptr;
}

// Made on first request and kept until removeOwnControls; a later request makes a new one. It is
// separate from the shell's container that getControlContainer returns.
SxComponent* Layer::getAddonContainer()
{
    if (controlContainer == nullptr)
        controlContainer = std::make_unique<SxComponent>();

    return controlContainer.get();
}

bool Layer::hasEffectPresetFolder() const
{
    return getEffectPresetFolder().isDirectory();
}

juce::File Layer::getEffectPresetFolder (const juce::String& folderName) const
{
    return AppServices::get().getAppDataFolder().getChildFile ("EffectPresets")
               .getChildFile (folderName.isEmpty() ? getPresetFolderName() : folderName);
}

namespace
{
// getChildFile resolves ".." and slashes as path steps, so names with them are refused: "a/b" and
// ".." fail, while "a..b" passes.
bool isPlainName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsChar ('/');
}
} // namespace

juce::Result Layer::writeEffectPresetFile (const juce::String& fileName, const void* data, size_t size,
                                           const juce::String& folderName) const
{
    // An empty folder name is allowed, since it selects the layer's own preset folder; an empty
    // file name is not.
    if (! isPlainName (fileName) || (folderName.isNotEmpty() && ! isPlainName (folderName)))
        return juce::Result::fail ("\"" + fileName + "\" is not a plain file name in a preset folder");
    // Null data with a size of 0 passes, as a request for an empty file.
    if (data == nullptr && size > 0)
        return juce::Result::fail ("no bytes to write");
    const auto folder = getEffectPresetFolder (folderName);
    if (auto made = folder.createDirectory(); made.failed())
        return made;
    return platform::replaceFileWithData (folder.getChildFile (fileName), data, size);
}

//==============================================================================
void Layer::saveToPropertySet (SxPropertySet& set, const LayerSaveOptions* options)
{
    for (auto* addon : addons)
        addon->saveToPropertySet (set, options);

    saveSettings (layerOwnKeys, *this, set);
}

void Layer::loadFromPropertySet (SxPropertySet& set, const LayerSaveOptions* options)
{
    // The cached image was made from the old settings.
    cacheImage.reset();

    for (auto* addon : addons)
        addon->loadFromPropertySet (set, options);

    loadSettings (layerOwnKeys, *this, set);
    setNeedsRender (true);
}

// The new image is handed to the add-ons and not stored here.
void Layer::setSourceImage (SxImageRgbaBytes* newImage, bool flag)
{
    cacheImage.reset();

    for (auto* addon : addons)
        addon->sourceImageChanged (newImage, flag);

    freeImage();
}

// Drops the same images as setSourceImage but leaves the add-ons' cached masks alone.
void Layer::invalidateImages()
{
    cacheImage.reset();
    freeImage();
}

// Reaches the add-ons only; sub-layers are told through subLayersDocumentResized.
void Layer::documentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage)
{
    for (auto* addon : addons)
        addon->documentResized (oldImage, newImage);
}

void Layer::revertDocumentResize (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage)
{
    for (auto* addon : addons)
        addon->revertDocumentResize (oldImage, newImage);
}

// Without a box, invalidateFrom is the only call. With one, the layer is invalidated first and
// then just that box is requested. Unlike getShell, this does not climb to the parent: a layer
// without a manager does nothing.
void Layer::renderAndRequest (const SxRectF* box)
{
    if (manager == nullptr)
        return;

    if (box == nullptr)
    {
        manager->invalidateFrom (this, true);
        return;
    }

    manager->invalidateFrom (this, false);
    manager->requestRender (box);
}

void Layer::setNeedsRender (bool needs)
{
    needsRenderFlag = needs;

    for (auto* sub : subLayers)
        sub->setNeedsRender (needs);
}

//==============================================================================
void Layer::render (RenderContext& context)
{
    for (auto* addon : addons)
        addon->render (context);

    prepareImage (context);
}

SxImageRgbaBytes* Layer::renderCached (RenderContext& context)
{
    // A missing previous image or a missing result counts as a different size. An unmarked layer
    // holding 400 x 300 is therefore still rendered when the image below is 800 x 600.
    const auto* previous = context.previous;
    const bool sizeDiffers = previous == nullptr || image == nullptr
                             || image->width != previous->width || image->height != previous->height;

    if (needsRenderFlag || sizeDiffers)
        render (context);

    // Clears this layer's flag directly, because setNeedsRender (false) would also mark sub-layers
    // as done that may not have been rendered.
    needsRenderFlag = false;
    return image.get();
}

// Stores the values that settleRenderSettings later compares against, for this layer and its whole
// tree of sub-layers.
void Layer::takeRenderSettings()
{
    settleRenderedSettings();
    renderOpacity = opacity;
    renderVisible = isVisible();
    copySettingsForRender();

    for (auto* sub : subLayers)
        sub->takeRenderSettings();
}

bool Layer::settleRenderSettings()
{
    settleRenderedSettings();
    // Opacity is compared by its bits, so a NaN equals its own copy and does not report a change
    // each time; 0 and -0 do count as different.
    bool moved = std::bit_cast<juce::uint32> (opacity) != std::bit_cast<juce::uint32> (renderOpacity) || isVisible() != renderVisible || settingsDifferFromCopy();

    for (auto* sub : subLayers)
        moved = sub->settleRenderSettings() || moved;

    return moved;
}

SxImageRgbaBytes* Layer::getUnchangedResult (int, int)
{
    return nullptr;
}

// Gives the target the size of the previous image. One that already fits is kept with its old
// pixels, so callers cannot count on zeros; without a previous image the target stays as it is,
// possibly null.
void Layer::prepareSized (SxRef<SxImageRgbaBytes>& target, const RenderContext& context)
{
    const auto* previous = context.previous;

    if (previous == nullptr)
        return;

    if (target != nullptr && target->width == previous->width && target->height == previous->height)
        return;

    // A new image is all zero already.
    target = makeSxRef<SxImageRgbaBytes> (previous->width, previous->height);
}

void Layer::prepareImage (RenderContext& context)
{
    prepareSized (image, context);
}

void Layer::prepareCacheImage (RenderContext& context)
{
    prepareSized (cacheImage, context);
}

void Layer::prepareWorkImage (RenderContext& context)
{
    prepareSized (workImage, context);
}

void Layer::renderRegion (const SxRectF& box, bool flag)
{
    if (auto* shell = getShell())
        shell->renderRegion (&box, flag);
}

void Layer::renderAll (bool flag)
{
    if (image == nullptr || ! image->hasPixels())
        return;

    renderRegion (SxRectF::wholeImage (image->width, image->height), flag);
}

//==============================================================================
void Layer::addSubLayer (std::unique_ptr<Layer> layer)
{
    // The list takes ownership. The parent is not set here; copySettingsFrom sets it before
    // calling.
    if (layer != nullptr && ! isOwnSubLayer (layer))
        subLayers.add (layer.release());
}

void Layer::insertSubLayer (std::unique_ptr<Layer> layer, int index)
{
    // Inserts after the given index: -1 puts the layer first and 0 puts it second. With three
    // sub-layers, index 9 gives 10, which is limited to 3, the end.
    if (layer != nullptr && ! isOwnSubLayer (layer))
        subLayers.insert (juce::jlimit (0, subLayers.size(), index + 1), layer.release());
}

bool Layer::isOwnSubLayer (std::unique_ptr<Layer>& layer)
{
    // The pointer comes in by reference so that a duplicate can be released here, leaving the list
    // as the only owner.
    if (! subLayers.contains (layer.get()))
        return false;

    // Already held here, so it must not be freed by the caller's pointer as well.
    jassertfalse;
    layer.release();
    return true;
}

std::unique_ptr<Layer> Layer::removeSubLayer (Layer* layer)
{
    const int index = subLayers.indexOf (layer);

    if (index < 0)
        return {};

    // Taken out without being deleted; the caller now owns the layer.
    return std::unique_ptr<Layer> (subLayers.removeAndReturn (index));
}

void Layer::subLayersDocumentResized (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage)
{
    for (auto* sub : subLayers)
        sub->documentResized (oldImage, newImage);
}

void Layer::subLayersRevertDocumentResize (SxImageRgbaBytes* oldImage, SxImageRgbaBytes* newImage)
{
    for (auto* sub : subLayers)
        sub->revertDocumentResize (oldImage, newImage);
}

//==============================================================================
juce::String Layer::getClassName() const
{
    // Names the object's most derived type. copySettingsFrom creates sub-layers by this name, so
    // the manager must know each class by it.
    const char* mangled = typeid (*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle (mangled, nullptr, nullptr, &status);
    // If demangling fails, the raw name is used, such as "5Layer" instead of "Layer".
    juce::String typeName (status == 0 && demangled != nullptr ? demangled : mangled);
    // The demangler allocates its result with malloc; free accepts null after a failure.
    std::free (demangled);
    return stripClassPrefix (typeName);
}

void Layer::controlChanged (juce::Component* control)
{
    // Does not stop at an add-on that answers true, so several can react to one widget.
    for (auto* addon : addons)
        addon->controlChanged (control);
}
