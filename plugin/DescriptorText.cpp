/*
 * Moves the recorded settings text between the host's scripting descriptor and PluginState.
 * Reading walks the descriptor's keys, copies the matching text into descriptorAction and gives up
 * the old descriptor; recording builds a new descriptor from replyAction and puts it in the old
 * one's place. Both directions first check the host callbacks they need and leave the descriptor
 * alone when one is missing. Text crosses in host handles, which are locked only while their bytes
 * are copied.
 */
#include "plugin/PluginState.h"

// The recorded settings travel in the host's scripting descriptor as one text
// value under 'aeSA'; the plug-in never looks inside it.

namespace corvellaplugin
{
namespace
{
constexpr std::uint32_t actionKey = hostapi::fourCC ("aeSA");
// A recorded step is a small XML text; anything larger is not ours.
constexpr std::int32_t maxActionBytes = 1 << 26;

// Reading and recording share this check, so a host that offers only one direction gets neither.
// The functions below call these pointers without testing them again.
bool descriptorSuitesAvailable (const hostapi::FilterRecord& record)
{
    const auto* parameters = record.descriptorParameters;
    const auto* handles = record.handleProcs;
    if (parameters == nullptr || handles == nullptr || handles->newProc == nullptr || handles->disposeProc == nullptr
        || handles->getSizeProc == nullptr || handles->lockProc == nullptr || handles->unlockProc == nullptr)
        return false;
    const auto* reader = parameters->readDescriptorProcs;
    const auto* writer = parameters->writeDescriptorProcs;
    return reader != nullptr && writer != nullptr && reader->openReadDescriptorProc != nullptr
        && reader->closeReadDescriptorProc != nullptr && reader->getKeyProc != nullptr
        && reader->getTextProc != nullptr && writer->openWriteDescriptorProc != nullptr
        && writer->closeWriteDescriptorProc != nullptr && writer->putTextProc != nullptr;
}

std::optional<std::string> readDescriptorText (const hostapi::FilterRecord& record, hostapi::ReaderToken token)
{
    const auto& handles = *record.handleProcs;
    hostapi::Handle text = nullptr;
    if (record.descriptorParameters->readDescriptorProcs->getTextProc (token, &text) != hostapi::noError || text == nullptr)
        return std::nullopt;
    std::optional<std::string> result;
    const auto size = handles.getSizeProc (text);
    if (size >= 0 && size <= maxActionBytes)
    {
        if (const auto* bytes = handles.lockProc (text, 0); bytes != nullptr)
        {
            // The text may or may not carry a zero byte; it ends at the first one.
            std::string value (bytes, (size_t) size);
            // Without a zero byte find returns npos, the largest size_t, and min keeps the full
            // length. Five bytes holding "ab", a zero and two more shrink to 2.
            value.resize (std::min (value.size(), value.find ('\0')));
            result = std::move (value);
            handles.unlockProc (text);
        }
    }
    handles.disposeProc (text);
    return result;
}
} // namespace

bool readActionFromDescriptor (hostapi::FilterRecord& record, PluginState& s)
{
    // Cleared before the check, so settings from an earlier run cannot be taken for this one's.
    s.descriptorAction.reset();
    if (! descriptorSuitesAvailable (record))
        return false;
    auto& parameters = *record.descriptorParameters;
    const std::uint32_t keys[] = { actionKey, 0 };
    if (auto* token = parameters.readDescriptorProcs->openReadDescriptorProc (parameters.descriptor, keys))
    {
        std::uint32_t key = 0, type = 0;
        std::int32_t flags = 0;
        while (parameters.readDescriptorProcs->getKeyProc (token, &key, &type, &flags) != 0)
            if (key == actionKey)
                s.descriptorAction = readDescriptorText (record, token);
        parameters.readDescriptorProcs->closeReadDescriptorProc (token);
        // The reader consumed the descriptor: release it.
        if (parameters.descriptor != nullptr)
            record.handleProcs->disposeProc (parameters.descriptor);
        parameters.descriptor = nullptr;
    }
    // True for dialogDontDisplay and dialogSilent, even when no text was found, so the caller must
    // also test descriptorAction.
    return parameters.playInfo != hostapi::dialogDisplay;
}

void recordActionInDescriptor (hostapi::FilterRecord& record, PluginState& s)
{
    if (! s.replyAction.has_value() || ! descriptorSuitesAvailable (record))
        return;
    auto& parameters = *record.descriptorParameters;
    const auto& handles = *record.handleProcs;
    auto* token = parameters.writeDescriptorProcs->openWriteDescriptorProc();
    if (token == nullptr)
        return;
    const auto& text = *s.replyAction;
    if (auto* handle = handles.newProc ((std::int32_t) text.size()))
    {
        if (auto* bytes = handles.lockProc (handle, 0))
        {
            std::copy (text.begin(), text.end(), bytes);
            handles.unlockProc (handle);
            parameters.writeDescriptorProcs->putTextProc (token, actionKey, handle);
        }
        handles.disposeProc (handle);
    }
    hostapi::Descriptor fresh = nullptr;
    // Closing also happens when no text could be put, since it ends the writer and hands out the
    // descriptor stored below.
    parameters.writeDescriptorProcs->closeWriteDescriptorProc (token, &fresh);
    if (parameters.descriptor != nullptr)
        handles.disposeProc (parameters.descriptor);
    parameters.descriptor = fresh;
    parameters.recordInfo = hostapi::dialogOptional;
}
} // namespace corvellaplugin
