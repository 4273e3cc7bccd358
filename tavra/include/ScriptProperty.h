#pragma once
// An asset's inline "Script": source text (the string value) or, from binary movie
// documents, a precompiled chunk kept beside it.
#include "foundation/SwigScriptObject.h"
#include "tavra/include/Binary.h"
#include "tavra/include/StringProperty.h"

#include <lua.hpp>

namespace tavra {

class TAVRA_API ScriptProperty : public StringProperty {
public:
    using StringProperty::StringProperty;
    using StringProperty::operator=;

    const uint8_t *GetChunk() const { return m_chunk.GetData(); }
    uint32_t GetChunkSize() const { return m_chunk.GetSize(); }
    // Replaces the precompiled chunk (an empty one removes it).
    bool SetChunk(const void *data, uint32_t size);

    // XML documents give the source text; binary documents a precompiled chunk
    // (the change event fires); other kinds leave the property as it was.
    bool Load(IDeserializerNode &node) override;

    // Runs the script once in the state with the global "this" set to `self`:
    // true when there is nothing to run or it ran; load and run errors are traced.
    bool Run(lua_State *L, const lodrin::SwigScriptObject &self) const;

private:
    Binary m_chunk;
};

} // namespace tavra
