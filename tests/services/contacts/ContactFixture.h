#pragma once
// A private device root with an empty contact store, and the UI dispatcher on
// which the store's events arrive.
#include <filesystem>

#include "services/contacts/PoomDatabase.h"
#include "tests/support/DeviceTestEnvironment.h"

class ContactFixture : public ::testing::Test {
protected:
    ContactFixture() { std::filesystem::remove(root.Path() + "/contacts.txt"); }
    ~ContactFixture() override { Trelin::services::contacts::PoomDatabase::DestroyInstance(); }

    Trelin::services::contacts::PoomDatabase &Store() { return Trelin::services::contacts::PoomDatabase::Instance(); }

    // A new contact saved with a file-as name (and optionally a mobile number and the favourite flag).
    boost::intrusive_ptr<Trelin::services::contacts::PoomContact> Add(const char16_t *fileAs,
                                                                      const char16_t *mobile = nullptr,
                                                                      bool favourite = false)
    {
        using namespace Trelin::services::contacts;
        boost::intrusive_ptr<PoomContact> contact(new PoomContact(nullptr));
        auto properties = ContactPropertyCollection::CreateInstance();
        boost::intrusive_ptr<ContactProperty> name(new ContactProperty(FileAs));
        name->SetString(fileAs);
        properties->AddProperty(name.get());
        boost::intrusive_ptr<ContactProperty> number(new ContactProperty(MobileTelephoneNumber));
        if (mobile) {
            number->SetString(mobile);
            properties->AddProperty(number.get());
        }
        boost::intrusive_ptr<ContactProperty> flag(new ContactProperty(QxvFavorite));
        if (favourite) {
            flag->SetBool(true);
            properties->AddProperty(flag.get());
        }
        // Detached: SetProps only caches, Insert saves.
        EXPECT_EQ(contact->SetProps(properties.get()), SetPropertyFailed);
        EXPECT_EQ(Store().Insert(contact.get()), Trelin::database::Success);
        return contact;
    }

    ContentDeviceRoot root;
    TestUiDispatcher ui;
};
