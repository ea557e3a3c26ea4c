#include "WorldSocial.h"

#include "World.h"
#include "net/GameProtocol.h"

namespace testserver {

Fields WeatherFields(uint8_t weather) { return Fields().Byte(weather); }

// The count is a byte: a longer list is cut to what it can name.
Fields FriendListFields(const std::vector<std::string>& names) {
    const size_t count = names.size() < 255 ? names.size() : 255;
    Fields f;
    f.Byte(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) f.String(names[i]);
    return f;
}

Fields PetInfoFields(const SocialPet& pet) {
    Fields f;
    f.Byte(pet.level).Dword(pet.value).Dword(pet.exp).Dword(pet.expMax).Word(pet.values[0]).String(pet.name);
    for (int i = 1; i < 8; ++i) f.Word(pet.values[i]);
    return f;
}

Fields PetSummonFields(uint32_t owner, uint8_t type, const std::string& name) {
    return Fields().Dword(owner).Byte(type).String(name);
}

Fields PetPowerFields(uint32_t owner, uint16_t power) { return Fields().Dword(owner).Word(power); }

Fields PetExpFields(uint32_t exp) { return Fields().Dword(exp); }

Fields CashShopListFields(const std::vector<uint32_t>& entries, const std::vector<CashItem>& items) {
    Fields f;
    f.Word(static_cast<uint16_t>(entries.size()));
    for (uint32_t value : entries) f.Dword(value);
    f.Word(static_cast<uint16_t>(items.size()));
    for (const CashItem& item : items) f.Dword(item.v1).Dword(item.v2).Dword(item.v3);
    return f;
}

void WorldSocial::SetOptions(const Social& social) {
    Change([&](Social& s) { s = social; });
}

Social WorldSocial::Options() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_social;
}

void WorldSocial::Change(const std::function<void(Social&)>& change) {
    std::lock_guard<std::mutex> lock(m_mutex);
    change(m_social);
}

void WorldSocial::SendFirst(Session& session) {
    const Social social = Options();
    const OwnCharacter ownCharacter = m_world.Own();
    const uint32_t own = ownCharacter.id;
    session.Send(SC_WEATHER, WeatherFields(social.weather));
    session.Send(SC_FRIEND_LIST, FriendListFields(social.friends));
    // Only a character that has a pet is told of it: a summoned pet takes the spirit guide's place.
    if (!ownCharacter.pet) return;
    const SocialPet& pet = social.pet;
    session.Send(SC_PET_INFO, PetInfoFields(pet));
    session.Send(SC_PET_SUMMON, PetSummonFields(own, pet.type, pet.name));
    session.Send(SC_PET_POWER, PetPowerFields(own, pet.power));
    session.Send(SC_PET_EXP, PetExpFields(pet.laterExp));
}

void WorldSocial::OnCashShopRequest(Session& session, const Request&) {
    const Social social = Options();
    session.Send(SC_CASH_SHOP_LIST, CashShopListFields(social.cashEntries, social.cashItems));
}

void WorldSocial::Install(TestServer& server) {
    World& world = m_world;
    world.Answer(server, CS_CASH_SHOP_REQUEST,
                 [this](Session& session, const Request& request) { OnCashShopRequest(session, request); });
    // A friend is taken when the name is someone of the world; a removal is always answered.
    world.Answer(server, CS_FRIEND_ADD, [&world](Session& session, const Request& request) {
        const std::string name = request.Reader().String();
        if (!name.empty() && name != world.Own().name && world.HasCharacter(name))
            session.Send(SC_FRIEND_ADD, Fields().String(name));
    });
    world.Answer(server, CS_FRIEND_REMOVE, [](Session& session, const Request& request) {
        session.Send(SC_FRIEND_REMOVE, Fields().String(request.Reader().String()));
    });
    // Friend chat reaches the friend, who is not the player: nothing comes back but the line itself.
    world.Answer(server, CS_FRIEND_CHAT, [&world](Session& session, const Request& request) {
        FieldReader r = request.Reader();
        r.String();  // the friend's name
        session.Send(SC_FRIEND_CHAT, Fields().String(world.Own().name).String(r.String()));
    });
}

}  // namespace testserver
