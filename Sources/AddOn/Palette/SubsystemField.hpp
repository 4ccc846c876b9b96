// A palette field whose type belongs to a subsystem (DornavelPalette::publishHistory, ...): the
// palette holds it without including that subsystem, so the ground floor does not grow with every
// subsystem above it.
#pragma once

// The record is made, as its type's default, on its first use (where the subsystem's header has
// made the type known) and destroyed with its holder. Main thread, as every palette field.
template <typename T>
class SubsystemField {
public:
    SubsystemField() = default;
    ~SubsystemField()
    {
        if (record != nullptr)
            destroy(record);
    }
    SubsystemField(const SubsystemField&) = delete;
    SubsystemField& operator=(const SubsystemField&) = delete;

    T& operator*() const { return Get(); }
    T* operator->() const { return &Get(); }

private:
    T& Get() const
    {
        if (record == nullptr) {
            record = new T();
            // Made here, where T is complete, so that the holder's destructor needs no T.
            destroy = [](T* made) { delete made; };
        }
        return *record;
    }

    mutable T* record = nullptr;
    mutable void (*destroy)(T*) = nullptr;
};
