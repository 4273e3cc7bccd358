-- How every page names whoever a number belongs to, by one rule: the contact's
-- name, as the contact's own page shows it, when a contact has the number (the
-- contact store's matching rule); else the number itself, whatever name the text
-- or call came with. The phone stores a text's sender as the file-as name its
-- contact had then ("Smith, John") and a call with the network's name: neither
-- is shown for a number, so a contact deleted leaves its number on every page,
-- not its old name. An address that is no number at all (a mail address, a
-- sender's word) keeps the name it came with, else itself.
-- nameOfNumber(known, number, stored) is the rule for a page that has the
-- contact already (`known`: its name; nil or "": no contact has the number);
-- personName(number, stored) looks the contact up, each number once per page.

-- Written as a phone number: digits and only the signs the contact store reads
-- numbers with.
local function writtenAsNumber(text)
    return text:find("%d") ~= nil and not text:find("[^%d %+%-%(%)%./%*#]")
end

local function nameOfNumber(known, number, stored)
    number, stored = number or "", stored or ""
    if known and known ~= "" then return known end
    if writtenAsNumber(number) then return number end
    return stored ~= "" and stored or number
end

local peopleByNumber = {}
local function personName(number, stored)
    number = number or ""
    if number == "" then return nameOfNumber(nil, number, stored) end
    local known = peopleByNumber[number]
    if known == nil then
        known = false
        if pcall(require, "contacts_database_svc") then
            local ok, contact = pcall(function() return ContactDatabase_Instance():GetContactByNumber(number) end)
            if ok and contact then known = contactName(contact) end
        end
        peopleByNumber[number] = known
    end
    return nameOfNumber(known, number, stored)
end
