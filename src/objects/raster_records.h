// The document records of the raster layer's palettes and fonts.  Their
// readers and writers are members of SCREEN_PALETTE, FONT and
// BIT_MAPPED_FONT_LIST defined with the document format here, so that the
// raster layer itself knows nothing of documents.
#ifndef VELM_OBJECTS_RASTER_RECORDS_H
#define VELM_OBJECTS_RASTER_RECORDS_H

// Installs the palette and font record loaders in the document reader and
// the palette writers of the document header (called once at start-up,
// before the first document is read).
void install_raster_record_loaders();

#endif
