-- How a page names whoever a number belongs to: the contact's name, as the
-- contact's own page shows it, when a contact has the number; else the name the
-- message or call came with, which the phone stores as the contact's file-as
-- name ("Last, First") or the number again; else the number. Each number is
-- looked up once per page.
local peopleByNumber = {}
local function personName(number, stored)
    number, stored = number or "", stored or ""
    if number == "" then return stored end
    local known = peopleByNumber[number]
    if known == nil then
        known = false
        if pcall(require, "contacts_database_svc") then
            local ok, contact = pcall(function() return ContactDatabase_Instance():GetContactByNumber(number) end)
            if ok and contact then
                local name = contactName(contact)
                if name ~= "" then known = name end
            end
        end
        peopleByNumber[number] = known
    end
    if known then return known end
    return stored ~= "" and stored or number
end
