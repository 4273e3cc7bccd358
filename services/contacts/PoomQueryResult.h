#pragma once
// A contact query's live result: every contact the query finds, each made on
// first request and kept until the number of contacts in the store changes.
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "services/contacts/PoomContact.h"
#include "services/database/IQueryResult.h"

namespace platform::pim {
class ContactQuery;
}

namespace Trelin::services::contacts {

class PoomQueryResult : public Trelin::database::IQueryResult<PoomContact> {
public:
    PoomQueryResult();
    ~PoomQueryResult() override;

    // An empty result has no collection: it counts 0.
    void SetCollection(std::shared_ptr<platform::pim::ContactQuery> collection);
    int GetCount() override;
    // Null at or beyond GetCount.
    const PoomContact *GetItem(int index) override;
    int GetRawCount();

    static void *s_pvSwigType;

private:
    void ResetCache();
    void Recount();
    void OnCreatedOrDeleted(int) { Recount(); }
    void OnChanged(PoomContact *) { Recount(); }

    std::shared_ptr<platform::pim::ContactQuery> m_collection;
    std::vector<boost::intrusive_ptr<PoomContact>> m_cache;
    int m_lastRawCount = 0;
};

} // namespace Trelin::services::contacts
