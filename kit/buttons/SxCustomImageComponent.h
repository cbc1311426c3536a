#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "kit/SxComponent.h"

#include <functional>

class SxImageButton;

/** Lets the user pick a picture file (by click or by dropping a JPEG, PNG or
    TIFF file) and shows it as a 200 x 200 thumbnail, with a close button that
    takes it away again. Listeners are told what happens.

    A file counts as chosen only when it decodes: a file that does not decode
    changes nothing and tells nobody. The file is decoded once, whatever the
    number of listeners. */
class SxCustomImageComponent : public SxComponent,
                               public SxControlChangedCallback,
                               public juce::Button::Listener,
                               public juce::FileDragAndDropTarget
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** False: imageLoaded gets no image (only the path). */
        virtual bool wantsImage() { return true; }
        /** The picture reduced to fit 300 x 300 (valid during the call only), or null. */
        virtual void imageLoaded (SxImageRgbaBytes* image, const juce::String& path) {}
        virtual void imageChoiceCancelled() {}
        virtual void imageClosed() {}
    };

    SxCustomImageComponent (const juce::String& name, const juce::String& caption);
    ~SxCustomImageComponent() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** Shows a 200 x 200 thumbnail covering the square (centred, overflow cut off); null clears. */
    void setImage (const SxImageRgbaBytes* image);
    /** The same for an alpha image, shown as opaque grey. */
    void setMask (const SxImageAlphaByte* mask);
    /** Back to the placeholder; every listener's imageLoaded with no image and no path. */
    void clearImage();
    /** Asks chooseFile for a picture; cancelling tells the listeners and changes nothing. */
    void chooseImage();
    /** An existing file is loaded; anything else clears. */
    void setImageFile (const juce::String& path, bool notify);
    /** Decodes the file; false (and nothing changed) when it does not decode. */
    bool loadImage (const juce::File& file, bool notify);

    void buttonClicked (juce::Button* button) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** The chooser: a full path or empty text when cancelled. The platform's
        image chooser by default; tests put their own in place. */
    std::function<juce::String()> chooseFile;

    juce::ListenerList<Listener> listeners;
    bool hasImage = false;
    std::unique_ptr<SxImageButton> closeButton;
    std::unique_ptr<juce::Label> label;
    std::unique_ptr<SxImageButton> imageButton;

    static constexpr int thumbnailSize = 200;
    static constexpr int loadedImageLimit = 300;

private:
    void showPicture (const juce::Image& picture);
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxCustomImageComponent)
};
