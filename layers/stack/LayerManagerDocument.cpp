#include "layers/stack/LayerManager.h"

#include "core/SafeXml.h"
#include "core/SxPropertyValues.h"
#include "layers/stack/Layer.h"
#include "layers/stack/LayerShell.h"

/* The stack's keys (document form indices start at 1, style form at 0):
   "LayerCount", "SelectedLayer" (document only), then per layer i
   "ClassName"i, "EffectDictionary"i, "SubLayerCount"i and per sub-layer j
   "SubLayerClassName"i"Sub"j, "SubLayerEffectDictionary"i"Sub"j. */

namespace
{
/** Far above any real stack (the product allows 10 user layers): a damaged
    count cannot make a reader loop for long. The count, not the keys present,
    says how many indices are read: a missing class name skips one layer. */
constexpr int maxStoredLayers = 256;
constexpr int maxStoredSubLayers = 256;

/** The set stored as XML text under key; false (out untouched) when the key is missing or not XML. */
bool readXmlDictionary (const SxPropertyValues& set, const juce::String& key, SxPropertySet& out)
{
    if (! set.containsKey (key))
        return false;

    const auto xml = parseXmlText (set.getValue (key));

    if (xml == nullptr)
        return false;

    out.restoreFromXml (*xml);
    return true;
}

/** A layer's settings in the document form: a nested set for undo points, else XML text (empty when missing). */
SxPropertySet readDocumentSettings (const SxPropertySet& set, const juce::String& key, const LayerSaveOptions* options)
{
    SxPropertySet settings;

    if (LayerSaveOptions::wantsChildSets (options))
        settings = set.getChildSet (key);
    else
        readXmlDictionary (set, key, settings);

    return settings;
}

constexpr const char* activeUndoLayerKey = "ActiveUndoLayer";

juce::String subKey (const char* prefix, const juce::String& index, int sub)
{
    return prefix + index + "Sub" + juce::String (sub);
}

/** True when every layer of the stack but active saves what the snapshot holds
    for it, sub-layers included (the recorded layer's too: its reload leaves them). */
bool othersMatchStored (LayerManager& manager, const SxPropertySet& set, int active, const LayerSaveOptions* options)
{
    SxPropertySet current;
    manager.saveDocument (current, options);

    // The stack keys, the class names and every layer's sub-layers (stored as text).
    if (set.containsKey (activeUndoLayerKey))
        setIntProperty (current, activeUndoLayerKey, active);

    if (! current.hasSamePairs (set))
        return false;

    for (int i = 1; i < manager.getNumLayers(); ++i)
    {
        if (i == active)
            continue;

        const auto key = "EffectDictionary" + juce::String (i);
        const auto stored = set.getChildSet (key), now = current.getChildSet (key);

        // Settings are plain pairs; anything else in a set is not compared, so it counts as a difference.
        for (const auto* s : { &stored, &now })
            if (s->getNumImages() + s->getNumAlphaImages() + s->getNumChildSets() != 0)
                return false;

        if (! now.hasSamePairs (stored))
            return false;
    }

    return true;
}
} // namespace

//==============================================================================
std::unique_ptr<Layer> LayerManager::createStoredLayer (const juce::String& className, LayerCallback* layerCallback)
{
    auto layer = createLayerByClassName (className);

    if (layer != nullptr)
    {
        layer->manager = this;
        layer->layerCallback = layerCallback;
    }

    return layer;
}

void LayerManager::appendStoredLayers (const SxPropertySet& set, int first, int last, LayerCallback* layerCallback,
                                       const std::function<void (Layer&, const juce::String&)>& load)
{
    for (int i = first; i <= last; ++i)
    {
        const auto index = juce::String (i);

        // A missing class name, or one without a prototype, is skipped; the layers after it still load.
        if (! set.containsKey ("ClassName" + index))
            continue;

        auto layer = createStoredLayer (set.getValue ("ClassName" + index), layerCallback);

        if (layer == nullptr)
            continue;

        load (*layer, index);
        addLayerOnTop (std::move (layer));
    }
}

bool LayerManager::writeLayer (SxPropertySet& set, Layer& layer, const juce::String& index, const LayerSaveOptions* options)
{
    bool complete = true;
    setStringProperty (set, "ClassName" + index, layer.getClassName());

    SxPropertySet settings;
    layer.saveToPropertySet (settings, options);

    if (LayerSaveOptions::wantsChildSets (options))
        set.addChildSet (settings, "EffectDictionary" + index);
    else
        complete = setChildSetProperty (set, "EffectDictionary" + index, settings);

    setIntProperty (set, "SubLayerCount" + index, layer.getNumSubLayers());

    // Sub-layers are always stored as XML text.
    for (int j = 0; j < layer.getNumSubLayers(); ++j)
    {
        auto* sub = layer.getSubLayer (j);
        setStringProperty (set, subKey ("SubLayerClassName", index, j), sub->getClassName());

        SxPropertySet subSettings;
        sub->saveToPropertySet (subSettings, nullptr);
        complete = setChildSetProperty (set, subKey ("SubLayerEffectDictionary", index, j), subSettings) && complete;
    }

    return complete;
}

void LayerManager::readSubLayers (Layer& layer, const SxPropertySet& set, const juce::String& index,
                                  LayerCallback* layerCallback, const LayerSaveOptions* options)
{
    const int count = juce::jlimit (0, maxStoredSubLayers, set.getIntValue ("SubLayerCount" + index, 0));

    for (int j = 0; j < count; ++j)
    {
        const auto classKey = subKey ("SubLayerClassName", index, j);

        if (! set.containsKey (classKey))
            continue;

        auto sub = createStoredLayer (set.getValue (classKey), layerCallback);
        SxPropertySet subSettings;

        if (sub == nullptr || ! readXmlDictionary (set, subKey ("SubLayerEffectDictionary", index, j), subSettings))
            continue;

        sub->parent = &layer;
        sub->loadFromPropertySet (subSettings, options);
        layer.addSubLayer (std::move (sub));
    }
}

//==============================================================================
bool LayerManager::saveDocument (SxPropertySet& set, const LayerSaveOptions* options)
{
    bool complete = true;
    setIntProperty (set, "LayerCount", juce::jmax (0, getNumLayers() - 1));
    setIntProperty (set, "SelectedLayer", getSelectedIndex());

    for (int i = 1; i < getNumLayers(); ++i)
        complete = writeLayer (set, *layers[(size_t) i], juce::String (i), options) && complete;

    return complete;
}

bool LayerManager::reloadInPlace (const SxPropertySet& set, int count, const LayerSaveOptions* options)
{
    const int active = set.getIntValue (activeUndoLayerKey, -1);

    if (active < 0 || active >= getNumLayers())
        return false;

    for (int i = 1; i <= count; ++i)
        if (set.getValue ("ClassName" + juce::String (i)) != layers[(size_t) i]->getClassName())
            return false;

    // Only the recorded layer is reloaded, so every other layer must already hold
    // what the snapshot names: two styles of the same layer types differ in layers
    // other than the selected one, and those would keep the newer style's settings.
    if (! othersMatchStored (*this, set, active, options))
        return false;

    auto settings = readDocumentSettings (set, "EffectDictionary" + juce::String (active), options);
    layers[(size_t) active]->loadFromPropertySet (settings, options);

    if (callback != nullptr)
        callback->requestRender (shell != nullptr && shell->showsRenderIndicator(), nullptr);

    return true;
}

void LayerManager::restoreDocument (const SxPropertySet& set, LayerCallback* layerCallback, const LayerSaveOptions* options)
{
    passGate();
    const int selectedIndex = set.getIntValue ("SelectedLayer", -1);
    const int count = juce::jlimit (0, maxStoredLayers, set.getIntValue ("LayerCount", 0));

    if (LayerSaveOptions::wantsChildSets (options) && getNumLayers() == count + 1
        && selectedIndex == getSelectedIndex() && reloadInPlace (set, count, options))
        return;

    while (getNumLayers() > 1)
        deleteLayer (layers.back().get());

    appendStoredLayers (set, 1, count, layerCallback, [&] (Layer& layer, const juce::String& index)
    {
        auto settings = readDocumentSettings (set, "EffectDictionary" + index, options);
        layer.loadFromPropertySet (settings, options);
        readSubLayers (layer, set, index, layerCallback, options);
    });

    // A skipped class can leave "SelectedLayer" beyond the rebuilt stack: the top is selected then.
    if (getSelectedLayer() == nullptr && getNumLayers() >= 2)
    {
        const bool inStack = selectedIndex >= 1 && selectedIndex < getNumLayers();
        selectLayer (layers[(size_t) (inStack ? selectedIndex : getNumLayers() - 1)].get(), true);
    }

    requestRender (nullptr);
}

//==============================================================================
bool LayerManager::saveToPreset (SxPropertySet& set)
{
    juce::Array<Layer*> chosen;

    for (int i = 1; i < getNumLayers(); ++i)
        if (layers[(size_t) i]->isSelected())
            chosen.add (layers[(size_t) i].get());

    bool complete = true;
    setIntProperty (set, "LayerCount", chosen.size());

    for (int i = 0; i < chosen.size(); ++i)
        complete = writeLayer (set, *chosen[i], juce::String (i), nullptr) && complete;

    return complete;
}

bool LayerManager::restoreFromPreset (const SxPropertySet& set, LayerCallback* layerCallback)
{
    const int count = juce::jlimit (0, maxStoredLayers, set.getIntValue ("LayerCount", 0));
    const int limit = shell != nullptr ? shell->getMaxLayerCount() : -1;

    if (limit >= 0 && (getNumLayers() - 1) + count > limit)
        return false;

    passGate();

    appendStoredLayers (set, 0, count - 1, layerCallback, [&] (Layer& layer, const juce::String& index)
    {
        // Without its dictionary a style's layer keeps its defaults and gets no sub-layers.
        SxPropertySet settings;

        if (readXmlDictionary (set, "EffectDictionary" + index, settings))
        {
            layer.loadFromPropertySet (settings, nullptr);
            readSubLayers (layer, set, index, layerCallback, nullptr);
        }
    });

    if (getNumLayers() >= 2)
        selectLayer (layers.back().get(), true);

    requestRender (nullptr);
    return true;
}
