/*
 * Reads an input either straight from memory or through a refillable buffer window over a file,
 * and streams one image's bytes on top of that, either raw or as the data of successive S3
 * records. reader_open must run first to set the window; reader_ensure then slides the unread
 * bytes to the buffer's front and refills behind them. cursor_open and cursor_read cap the bytes
 * read at the image's length.
 */
#include <cstring>

#include "platform/file.h"
#include "superfile/check_internal.h"

void reader_open(CheckReader* reader, const CheckInput* input, uint64_t offset, size_t capacity) {
    reader->input = input;
    reader->failed = false;
    if (input->file == nullptr) {
        reader->window = input->data;
        reader->windowSize = size_t(input->size);
        reader->windowStart = 0;
        // The position is clamped to the size, so an offset past the end yields an empty window:
        // offset 900 on size 500 gives at 500 and nothing readable.
        reader->at = size_t(offset < input->size ? offset : input->size);
        return;
    }
    // The buffer only grows, so a reader reopened with a smaller capacity keeps its larger buffer.
    if (reader->capacity < capacity) {
        reader->buffer.reset(new uint8_t[capacity]);
        reader->capacity = capacity;
    }
    reader->window = reader->buffer.get();
    reader->windowSize = 0;
    // windowStart is the file offset of buffer[0], and at counts from there.
    reader->windowStart = offset;
    reader->at = 0;
}

size_t reader_ensure(CheckReader* reader, size_t want) {
    size_t readable = reader->windowSize - reader->at;
    // Memory inputs never refill, and a failed reader returns only what is left.
    if (readable >= want || reader->input->file == nullptr || reader->failed)
        return readable;
    // Keep the unread rest, fill behind it. Each reader seeks for itself, so two can
    // read one file by turns.
    uint8_t* buffer = reader->buffer.get();
    std::memmove(buffer, buffer + reader->at, readable);
    reader->windowStart += reader->at;
    reader->at = 0;
    uint64_t from = reader->windowStart + readable;
    size_t room = reader->capacity - readable;
    if (from < reader->input->size && room > 0) {
        if (file_seek(reader->input->file, from) != 0) {
            reader->failed = true;
        } else {
            size_t got = std::fread(buffer + readable, 1, room, reader->input->file);
            // A short read without an error is the file's end: readable grows by what arrived.
            if (got < room && std::ferror(reader->input->file))
                reader->failed = true;
            readable += got;
        }
    }
    reader->windowSize = readable;
    return readable;
}

void cursor_open(ImageCursor* cursor, const CheckInput* input, bool shx, const CheckImage& image) {
    reader_open(&cursor->reader, input, image.start, 64 * 1024 + 1024);
    cursor->shx = shx;
    cursor->left = image.length;
    cursor->recordFill = 0;
    cursor->recordAt = 0;
    cursor->ended = false;
}

size_t cursor_read(ImageCursor* cursor, uint8_t* out, size_t max) {
    size_t done = 0;
    while (done < max && cursor->left > 0) {
        if (!cursor->shx) {
            size_t readable = reader_ensure(&cursor->reader, 1);
            if (readable == 0)
                break;
            size_t take = max - done;
            if (take > readable)
                take = readable;
            if (take > cursor->left)
                take = size_t(cursor->left);
            std::memcpy(out + done, reader_data(&cursor->reader), take);
            reader_skip(&cursor->reader, take);
            done += take;
            cursor->left -= take;
            continue;
        }
        // Once the current record's data is used up, the next S3 record is fetched. ended stays
        // set after S7 or the input's end, so no more lines are read.
        if (cursor->recordAt == cursor->recordFill) {
            if (cursor->ended ||
                shx_cursorRecord(&cursor->reader, cursor->record, &cursor->recordFill) != 0) {
                cursor->ended = true;
                break;
            }
            cursor->recordAt = 0;
            continue;
        }
        size_t take = cursor->recordFill - cursor->recordAt;
        if (take > max - done)
            take = max - done;
        if (take > cursor->left)
            take = size_t(cursor->left);
        std::memcpy(out + done, cursor->record + cursor->recordAt, take);
        cursor->recordAt += take;
        done += take;
        cursor->left -= take;
    }
    return done;
}
