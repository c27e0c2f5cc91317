// Joined to the core's own JavaScript: the core's texts are single-byte, in the language
// file's code page, and this reads one out of its memory, for its calls to the page and
// for the page's hosts alike.
Module.cpText = (function () {
    const decoder = new TextDecoder("windows-1252");
    return function (pointer) {
        if (!pointer) return "";
        const heap = Module.HEAPU8;
        let end = pointer;
        while (heap[end]) end++;
        return decoder.decode(heap.subarray(pointer, end));
    };
})();
