/* Shows why a shorter content is written into the emptied file: two writers alternate
 * contents of random lengths over one file (under a mutex, as exports hold a lock) while
 * four readers read it whole again and again, and the reads that hold a NUL byte are
 * counted. "inside" cuts the file to its new length after writing; "emptied" cuts it to
 * nothing first, reserves the old room again, writes, and frees the room beyond the end.
 *
 * usage: cc -O2 -pthread scripts/measure-cut-race.c -o cut-race
 *        ./cut-race FILE inside|emptied SECONDS
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kWriters = 2, kReaders = 4, kLargest = 30000 };

static const char* path;
static int emptied;
static volatile int running = 1;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static long reads, withNul;

static void* Writer(void* seed) {
    const int fd = open(path, O_RDWR);
    static __thread char bytes[kLargest + 200];
    for (unsigned long i = (unsigned long)seed; running; i += 7) {
        const size_t length = 200 + (i * 2654435761u) % kLargest;
        memset(bytes, 'a' + (int)(i % 26), length);
        pthread_mutex_lock(&lock);
        struct stat status;
        fstat(fd, &status);
        const int shrinks = (off_t)length < status.st_size;
        if (shrinks && emptied) {
            (void)!ftruncate(fd, 0);
            fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, status.st_size);
        }
        (void)!pwrite(fd, bytes, length, 0);
        if (shrinks) {
            (void)!ftruncate(fd, (off_t)length);
        }
        pthread_mutex_unlock(&lock);
    }
    close(fd);
    return NULL;
}

static void* Reader(void* unused) {
    (void)unused;
    static __thread char bytes[2 * kLargest];
    long mine = 0, mineWithNul = 0;
    while (running) {
        const int fd = open(path, O_RDONLY);
        ssize_t got, total = 0;
        while ((got = read(fd, bytes + total, sizeof bytes - (size_t)total)) > 0) {
            total += got;
        }
        close(fd);
        ++mine;
        mineWithNul += memchr(bytes, 0, (size_t)total) != NULL;
    }
    __atomic_add_fetch(&reads, mine, __ATOMIC_RELAXED);
    __atomic_add_fetch(&withNul, mineWithNul, __ATOMIC_RELAXED);
    return NULL;
}

int main(int argc, char** argv) {
    if (argc != 4 || (strcmp(argv[2], "inside") != 0 && strcmp(argv[2], "emptied") != 0)) {
        fprintf(stderr, "usage: %s FILE inside|emptied SECONDS\n", argv[0]);
        return 2;
    }
    path = argv[1];
    emptied = strcmp(argv[2], "emptied") == 0;
    const int fd = open(path, O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0 || write(fd, "x", 1) != 1) {
        perror(path);
        return 1;
    }
    close(fd);
    pthread_t writers[kWriters], readers[kReaders];
    for (long i = 0; i < kWriters; ++i) {
        pthread_create(&writers[i], NULL, Writer, (void*)i);
    }
    for (int i = 0; i < kReaders; ++i) {
        pthread_create(&readers[i], NULL, Reader, NULL);
    }
    sleep((unsigned)atoi(argv[3]));
    running = 0;
    for (int i = 0; i < kWriters; ++i) {
        pthread_join(writers[i], NULL);
    }
    for (int i = 0; i < kReaders; ++i) {
        pthread_join(readers[i], NULL);
    }
    unlink(path);
    printf("%s: %ld reads, %ld with a NUL byte\n", argv[2], reads, withNul);
    return 0;
}
