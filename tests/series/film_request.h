#pragma once

#include "series/series_film.h"

namespace shutterhand::test {

// A film request as the series window makes it: the film's path and the two options.
inline FilmRequest filmRequest(const QString& fileName, bool deletePictures = false, bool openFilm = false)
{
    FilmRequest request;
    request.fileName = fileName;
    request.deletePictures = deletePictures;
    request.openFilm = openFilm;
    return request;
}

}  // namespace shutterhand::test
