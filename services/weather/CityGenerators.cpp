/*
 * Emits the members of both list generator templates for City.
 */
#include "services/weather/CityGenerators.h"

template class tavra::ItemGeneratorBase<Trelin::Services::CitiesDatabase::City>;
template class tavra::LibraryGenerator<Trelin::Services::CitiesDatabase::City>;
