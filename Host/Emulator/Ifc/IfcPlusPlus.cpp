// The lock and the message call-back shared by the library's uses of IFC++.
#include "IfcPlusPlus.hpp"

#include <ifcpp/model/BuildingObject.h>

#include "Text/Utf8.hpp"

namespace Emulator::Ifc {

namespace {

// Gathers IFC++'s messages as UTF-8 texts and provides the one mutex its users share. A source
// attached to a MessageCollector calls Receive, which drops other message types, puts the entity's
// number in front and passes the text to Keep; Add joins at Keep too. Keep fills the caller's list
// up to this limit and counts the rest, which Close reports, so Close comes last.
constexpr std::size_t MostWarnings = 200;

}  // namespace

std::mutex& IfcPlusPlusReadLock()
{
    static std::mutex lock;
    return lock;
}

std::string WideToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text)
        Utf8::Append(&out, char32_t(w));
    return out;
}

void MessageCollector::Receive(void* self, shared_ptr<StatusCallback::Message> message)
{
    // Attach registered this pointer, so the collector must stay at its address while a source can
    // still report.
    MessageCollector& collector = *static_cast<MessageCollector*>(self);
    if (!message)
        return;
    const StatusCallback::MessageType type = message->m_message_type;
    if (type != StatusCallback::MESSAGE_TYPE_WARNING && type != StatusCallback::MESSAGE_TYPE_ERROR)
        return;
    std::string text = WideToUtf8(message->m_message_text);
    if (message->m_entity != nullptr)
        text = "#" + std::to_string(message->m_entity->m_entity_id) + ": " + text;
    // Kept apart from the list, so the first error survives a null or full one.
    if (type == StatusCallback::MESSAGE_TYPE_ERROR && collector.firstError.empty())
        collector.firstError = text;
    collector.Keep(std::move(text));
}

void MessageCollector::Add(int entityId, const std::string& text)
{
    Keep("#" + std::to_string(entityId) + ": " + text);
}

void MessageCollector::Keep(std::string text)
{
    if (warnings == nullptr)
        return;
    // The limit counts entries others put in the list too. From an empty list, 250 messages leave
    // 200 and "... and 50 more".
    if (warnings->size() < MostWarnings)
        warnings->push_back(std::move(text));
    else
        ++dropped;
}

void MessageCollector::Close()
{
    if (warnings != nullptr && dropped > 0)
        warnings->push_back("... and " + std::to_string(dropped) + " more");
    dropped = 0;
}

}  // namespace Emulator::Ifc
