#pragma once

#include "foundation/BString.h"
#include "tavra/include/EngineEvents.h"
#include "tavra/include/LazyEvent.h"
#include "tavra/include/PropertyBase.h"

namespace tavra {

// A file path: the value is the path resolved against the folder of the document
// it was read from; the path as written is kept beside it. Never animated.
class TAVRA_API FilepathProperty : public PropertyBase {
public:
    FilepathProperty() = default;
    explicit FilepathProperty(const Bstrlib::BString &initial) : m_value(initial) {}
    FilepathProperty(const FilepathProperty &other)
        : PropertyBase(other), m_value(other.m_value), m_pathAsWritten(other.m_pathAsWritten)
    {
    }

    // Stores and fires only when the text differs.
    FilepathProperty &operator=(const FilepathProperty &other);
    FilepathProperty &operator=(const Bstrlib::BString &value);

    Bstrlib::BString Get() const { return m_value; }
    const Bstrlib::BString &GetRef() const noexcept { return m_value; }
    // Stores and fires, equal or not.
    void Set(const Bstrlib::BString &value);
    Bstrlib::BString GetPathAsWritten() const { return m_pathAsWritten; }

    bool IsAnimated() const override { return false; }
    void SetAnimationCounter(PropertyAnimationCount *) override {}
    void Update(UpdateContext &, int32_t) override {}
    // Fires once, with the path as written; Get then answers the resolved path.
    bool Load(IDeserializerNode &node) override;

protected:
    // Runs before the change event's handlers on every change.
    virtual void OnNotify() {}

private:
    void Assign(const Bstrlib::BString &value);
    void Notify()
    {
        NoteChange();
        OnNotify();
        OnValueChanged.invoke(m_value);
    }

    Bstrlib::BString m_value;
    Bstrlib::BString m_pathAsWritten;

public:
    // The liveness tells a load whether a handler deleted the property.
    PropertyEvent<void(const Bstrlib::BString &), PropertyLiveness> OnValueChanged;
};

} // namespace tavra
