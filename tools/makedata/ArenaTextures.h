#pragma once
// Surface textures of the arenas and props, and the particle textures.
#include <string>

#include "makedata/Image.h"

enum class Surface {
    Concrete,
    ConcreteLines,  // a floor with painted lanes
    Brick,
    WhiteTiles,
    PoolTiles,
    Water,
    Asphalt,
    ParkingLines,
    Dirt,
    Sand,
    SteelPlate,
    Rust,
    CrateWood,
    Planks,
    Pallet,
    Facade,  // a block of flats: panels and windows
    FactoryWindow,
    Sky,
    Mat,
    ChainLink,  // with alpha
    Rubber,
    CarRed,
    CarBlue,
    CarGrey,
    Plastic,
    Lamp,
    Scaffold,
    Grass,
    Seats,
    TestGrid,
    CarGlass,
};

// Writes the surface as a texture (JPEG, PNG for ChainLink) with its specular-level companion.
bool WriteSurface(const std::string& dir, const std::string& rel, Surface s);
// The file name a surface is written under inside a mesh folder.
std::string SurfaceFile(Surface s);
bool WriteParticleTextures(const std::string& dir);
