// IFC++ as the library's sources use it: the checks and helpers every use shares. Its classes
// change their layout with ENABLE_OPENMP, and Debian's build has it off, so defining it here would
// crash at the first call.
#pragma once

#ifdef ENABLE_OPENMP
#error "IFC++ is used as Debian builds it, without ENABLE_OPENMP; defining it changes its classes' layout"
#endif

#include <ifcpp/model/StatusCallback.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace Emulator::Ifc {

// IFC++'s geometry conversion keeps process-wide state (carve's epsilon, caches): reading a file,
// which converts geometry, runs under this lock, one file at a time.
std::mutex& IfcPlusPlusReadLock();

std::string WideToUtf8(const std::wstring& text);

// IFC++ reports its errors and warnings only to a message call-back: this one keeps their texts
// (the first few hundred; a broken file can say the same thing for every entity).
class MessageCollector {
public:
    explicit MessageCollector(std::vector<std::string>* warnings) : warnings(warnings) {}
    void Attach(StatusCallback& source) { source.setMessageCallBack(this, &MessageCollector::Receive); }
    // A message of the library's own about entity #entityId.
    void Add(int entityId, const std::string& text);
    // The first error reported, for a failure's text.
    const std::string& FirstError() const { return firstError; }
    // Ends the list with the number of messages left out.
    void Close();

private:
    static void Receive(void* self, shared_ptr<StatusCallback::Message> message);
    void Keep(std::string text);

    std::vector<std::string>* warnings;
    std::string firstError;
    std::size_t dropped = 0;
};

}  // namespace Emulator::Ifc
