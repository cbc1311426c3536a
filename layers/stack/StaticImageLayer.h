#pragma once

#include "core/SxImageAlphaByte.h"
#include "layers/stack/Layer.h"

/** The base image layer at index 0 of every stack: it hands on the photograph
    (the main component's working image, or the full-size photograph during a
    full-resolution render) and keeps a mask of the photograph's size that is
    cleared inside each rendered box. Everything else is the Layer default. */
class StaticImageLayer : public Layer
{
public:
    StaticImageLayer();
    ~StaticImageLayer() override;

    std::unique_ptr<Layer> createInstance() const override;
    juce::String getClassName() const override { return "StaticImageLayer"; }

    /** Clips the context's box to the photograph, clears the mask there, puts
        the mask into the context and returns the photograph itself. Null (the
        context untouched) while no photograph is set. */
    SxImageRgbaBytes* renderCached (RenderContext& context) override;

    /** The photograph to hand on (held while set); null clears it. */
    void setPhotograph (SxImageRgbaBytes* newPhotograph);
    SxImageRgbaBytes* getPhotograph() const noexcept { return photograph.get(); }

    SxImageAlphaByte* getMask() const noexcept { return mask.get(); }

private:
    SxRef<SxImageRgbaBytes> photograph;
    SxRef<SxImageAlphaByte> mask;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StaticImageLayer)
};
