#pragma once
// Saves a finished PDF document of the report engine under a temporary name
// beside file and renames it over file, so a failed save leaves neither a
// partial file nor a damaged old one. 1 on success.
class ZRK_PdfDocument;

int ZRK_SavePdfReport(ZRK_PdfDocument* document, const char* file);
